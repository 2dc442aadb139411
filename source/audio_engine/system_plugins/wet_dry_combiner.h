#pragma once

// TWetDryCombinerPlugin ("Sys: Wet/Dry Combiner"), at the end of the
// master-section chain of a playback queue, lets the user compare the
// processed (wet) signal with the unprocessed (dry) one: dry listening plays
// the block's dry ring, the chain's input at the same block; smart bypass
// measures the smoothed power of both - the dry signal fed by the playback
// source's dry tap - and plays the dry signal, the wet one, or the wet one
// scaled by a correction gain. Its lasting values live in the settings
// group "SmartBypassPlugin".
//
// Threads: the playback queue thread; the measurement is guarded by the
// element's mutex so that another thread reads it consistently.

#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/sample_ring.h"

#include <QtCore/QMutex>

#include <atomic>
#include <cstdint>

inline constexpr const char* kWetDryCombinerName = "Sys: Wet/Dry Combiner";

// The values of the settings group "SmartBypassPlugin", process-wide.
struct TSmartBypassSettings
{
    std::atomic<int32_t> timeResolution{2}; // seconds, "TimeRes"
    std::atomic<int32_t> correction{1}; // "corr": which correction gain mode 2 applies
    std::atomic<float> gain{1.0f}; // "Gain": correction gain 2
    std::atomic<int32_t> lastBypassMode{1}; // "LastBypassMode"
};
TSmartBypassSettings& SmartBypassSettings();

class TWetDryCombinerPlugin final : public APlugin
{
public:
    static constexpr int32_t kDryChannels = 6;
    static constexpr int32_t kDryFrames = 192000;

    // Takes "TimeRes", "corr" and "Gain".
    TWetDryCombinerPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner);
    // Writes "Gain", "corr" and "TimeRes" back.
    ~TWetDryCombinerPlugin() override;

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext& context) override;
    // real-time: no allocation but a block too short for dry listening; the
    // measurement mutex is the element's own
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    TAudioQueueResult ap_afterProcessingPass(bool lastPass, bool failed) override;
    TAudioQueueResult ap_switchToMediaStreaming() override;
    bool ap_isMetered() override;
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

    // Under the mutex: coefficients, powers and the latch countdown.
    void setTimeResolution(int32_t seconds);

    // 0 dry, 1 wet, 2 wet with correction.
    void setBypassMode(int32_t mode) noexcept { m_bypassMode = mode; }
    int32_t bypassMode() const noexcept { return m_bypassMode; }
    void setMeasuring(bool on) noexcept { m_measuring.store(on ? 1 : 0); }
    void setCorrectionGain(int32_t index, double gain);
    void setCorrection(int32_t correction) noexcept { m_correction = correction; }
    bool normalSpeed() const noexcept { return m_normalSpeed; }
    TSampleRing& dryRing() noexcept { return m_dryRing; }
    uint8_t& dryTapReady() noexcept { return m_dryTapReady; }

    struct TMeasurement
    {
        double dryPower = 0.0;
        double wetPower = 0.0;
        double latchedDry = 0.0;
        double latchedWet = 0.0;
    };
    TMeasurement measurement() const;

private:
    mutable QRecursiveMutex m_mutex;
    TSampleRing m_dryRing;
    double m_dryPower = 0.0;
    double m_dryCoefficient = 0.0;
    double m_wetPower = 0.0;
    double m_wetCoefficient = 0.0;
    double m_largestDry = 0.0;
    double m_largestWet = 0.0;
    double m_latchedDry = 0.0;
    double m_latchedWet = 0.0;
    double m_correctionGains[3] = {1.0, 1.0, 1.0};
    int32_t m_bypassMode = 0;
    int32_t m_correction = 1;
    int32_t m_timeResolution = 2;
    int32_t m_latchCountdown = 0;
    std::atomic<int32_t> m_measuring{0};
    uint8_t m_dryTapReady = 0;
    bool m_normalSpeed = true;
};

// TRoomCorrectionPatchBayPlugin ("Sys: VUR Patch Bay"): hands each block of
// a playback chain to the device layer's patch bay on its way out - to every
// extra output bus of the master section, through the patch bay's return
// stream, and to the queue's taps. A mono chain becomes stereo here.
// Threads: the playback queue thread.
inline constexpr const char* kRoomCorrectionName = "Sys: VUR Patch Bay";

class TQueueTapList;

class TRoomCorrectionPatchBayPlugin final : public APlugin
{
public:
    static constexpr int32_t kMostBuses = 16;

    // Takes the owner's tap list.
    TRoomCorrectionPatchBayPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner);

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    // real-time: no locks, no allocation
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

private:
    std::shared_ptr<TQueueTapList> m_taps;
};
