#pragma once

// Queue elements. Every element of an audio queue derives from APlugin: the
// sources that produce audio, the sinks at the end of a chain and everything
// between. The queue, the master section and the editor side reach an
// element only through the TPluginReference embedded in it: numbered
// requests go through dispatch, which wraps the ap_ operations with the
// bookkeeping no element may skip, and every block goes through the
// reference's processing wrapper (frame counters, soft mute, metering taps,
// timing, caught exceptions).
//
// Threads: processing runs on the queue thread and takes neither lock; it
// reads flags that other threads set (atomics). The option lock serialises
// the bypass switch, the metered flag and reading the options; the pass lock
// insertion, removal, preparation and the counter reset.

#include "audio_types/sample_pattern.h"
#include "audio_types/speaker_map.h"
#include "foundation/containers/any.h"
#include "source/audio_engine/level_history.h"
#include "source/audio_engine/plugin_descriptor.h"
#include "source/shared/function_view.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

class AOpcodePack;
class APlugin;
class IAudioQueue;
class TAudioQueueBlock;
class TAudioQueueContext;
class TTimeValueMonitoredChannel;
struct TOpcodePackHeader;

// The result of every ap_ operation: 0 success, a frame count where frames
// are reported, -1 end of stream and -2 stopped while processing, engine
// error codes (negated when processing reports them).
struct TAudioQueueResult
{
    constexpr TAudioQueueResult(int32_t code = 0) noexcept
        : code(code)
    {
    }
    int32_t code;
};

inline constexpr int32_t kEndOfStream = -1;
inline constexpr int32_t kStopped = -2;

// Numbered requests of dispatch; any other number answers 0.
enum class EPluginOpcode : int32_t {
    Release = 1,
    InsertInQueue = 2,
    RemovedFromQueue = 3,
    ReconnectInQueue = 4,
    SetBypass = 5,
    PrepareProcessingPass = 6,
    SwitchToLiveStreaming = 7,
    SwitchToMediaStreaming = 8,
    StopMediaStreaming = 9,
    FinalizeSourcePass = 10,
    FinalizeProcessingPass = 11,
    AfterProcessingPass = 12,
    GetPassCount = 13,
    AfterEndOfLastMetaProcessPass = 14,
    CanSkipRemainingPasses = 15,
    AboutToStartMetaProcessPass = 16,
    GetOutputLatency = 17,
    GetSourceLead = 18,
    GetLatency = 19,
    SetStreamTiming = 20,
    RefreshSourceFormat = 21,
    GetInputChannels = 22,
    GetOutputChannels = 23,
    GetSpeakerMap = 24,
    GetSampleRate = 25,
    GetSpeedFactor = 26,
    GetSourceState = 27,
    GetParameter = 28,
    SetParameter = 29,
    TakeLevels = 30,
    EnableMetering = 31,
    DisableMetering = 32,
    SetOptions = 33,
    GetOptions = 34,
    GetLastResult = 35,
    GetParameterThroughEditor = 36,
};

// What a queue asks an element to take (opcodes 2 and 4); the element
// leaves its output format in it for the next element.
struct TInsertionRequest
{
    int32_t maxBlockSize = 4096;
    int32_t sampleRate = 44100;
    int32_t channelCount = 2;
    TSpeakerMap::Ptr speakerMap;
};

// Opcode 20.
struct TStreamTiming
{
    int32_t totalLatency = 0;
    int32_t latencyAfter = 0;
    double speedRatio = 1.0; // accumulated speed / speed of the whole chain
    double accumulatedSpeed = 1.0; // product of the factors up to this element
    int32_t blockSize = 0;
};

// Opcodes 33 and 34.
struct TElementOptions
{
    uint8_t optionA = 0;
    uint8_t mute = 0;
    int32_t optionC = 0;
    int32_t optionD = 0;
};

// Handed to meta-pass elements.
struct TMetaPassRecord
{
    int64_t first = 0;
    int64_t second = 0;
    int32_t count = 1;
};

enum class EElementRole : int32_t {
    Source = 0,
    Processor = 1,
    Sink = 2,
};

// An object of the editor side that an element links to, and a flag.
using TEditLink = std::pair<void*, bool>;

// The output callback of ap_finalizeProcessingPass: channel arrays, frames, channels.
using TPassOutput = TFunctionView<void(double* const*, int32_t, int32_t)>;

class TPluginReference
{
public:
    TPluginReference(APlugin* element, const TPluginDescriptorHandle& descriptor, uint64_t elementId);
    ~TPluginReference();
    TPluginReference(const TPluginReference&) = delete;
    TPluginReference& operator=(const TPluginReference&) = delete;

    // Forwards to the element's dispatch; Release then deletes the element
    // (and with it this reference) and answers 1.
    int32_t send(int32_t opcode, void* pointer = nullptr, int32_t value = 0, void* second = nullptr);
    int32_t send(EPluginOpcode opcode, void* pointer = nullptr, int32_t value = 0, void* second = nullptr)
    {
        return send(static_cast<int32_t>(opcode), pointer, value, second);
    }

    // real-time: no locks, no allocation (the meter tap takes pooled buffers)
    int32_t process(TAudioQueueBlock& block);
    // The last block of a pass. real-time: no locks, no allocation
    int32_t processFinal(TAudioQueueBlock& block);

    // Applies parameter index of the pack (index -1 afterwards).
    void readState(TOpcodePackHeader* pack, int32_t index);
    // Saves the whole state into the pack.
    void writeState(TOpcodePackHeader* pack);

    APlugin* element() const noexcept { return m_element; }
    bool isBypassed() const noexcept { return bypassed.load(std::memory_order_relaxed); }
    std::weak_ptr<TPluginReference> weak() const { return selfPointer; }

    TPluginDescriptorHandle descriptor;
    TOpcodePackHeader* packState = nullptr; // refreshed after every successful insertion
    QString instanceName;
    QString secondText;
    const uint64_t elementId;
    std::atomic<bool> bypassed{false};
    bool releaseNotified = false;
    bool ownsPack = false;
    bool keepEditor = false;
    std::shared_ptr<TPluginReference> selfPointer; // deleter does nothing

private:
    void feedMonitors(double* const* channels, int32_t channelCount, int32_t frames, uint8_t selector,
                      bool toMeterThread, bool toMeters);
    void sendToMeterThread(double* const* channels, int32_t channelCount, int32_t frames, int64_t position);
    void applySoftMute(TAudioQueueBlock& block, int32_t frames);

    APlugin* const m_element;
};

class APlugin
{
public:
    APlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, int32_t optionD, int32_t channelHint,
            uint64_t elementId);
    virtual ~APlugin();
    APlugin(const APlugin&) = delete;
    APlugin& operator=(const APlugin&) = delete;

    virtual int32_t dispatch(int32_t opcode, void* pointer, int32_t value, void* second);

    // The ap_ operations, in slot order.
    virtual TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount,
                                               TSpeakerMap::Ptr& speakerMap) = 0;
    virtual TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext& context);
    // real-time: no locks, no allocation
    virtual TAudioQueueResult ap_process(TAudioQueueBlock& block) = 0;
    // real-time: no locks, no allocation
    virtual TAudioQueueResult ap_processFinal(TAudioQueueBlock& block);
    // output: null when the queue calls it.
    virtual TAudioQueueResult ap_finalizeProcessingPass(const TPassOutput* output);
    virtual TAudioQueueResult ap_finalizeSourcePass();
    virtual TAudioQueueResult ap_afterProcessingPass(bool lastPass, bool failed);
    virtual TAudioQueueResult ap_removedFromQueue();
    virtual TAudioQueueResult ap_switchToLiveStreaming();
    virtual TAudioQueueResult ap_stopMediaStreaming();
    // Clears both frame counters and the level history.
    virtual TAudioQueueResult ap_switchToMediaStreaming();
    virtual void ap_aboutToStartMetaProcessPass(const TMetaPassRecord& record);
    virtual TAny ap_handleEvent(const TAny& event);
    virtual void ap_setParameter(TOpcodePackHeader* pack) = 0;
    virtual void ap_getParameter(TOpcodePackHeader* pack) = 0;
    // metered, and the master section plays. real-time: no locks, no allocation
    virtual bool ap_isMetered();
    virtual void ap_setStreamTiming(int32_t latencyAfter, double speedRatio);
    virtual int32_t ap_getOutputLatency();
    virtual int32_t ap_getLatency();
    virtual bool ap_getSourceState();
    virtual int32_t ap_getSourceLead();
    virtual double ap_getSpeedFactor();
    virtual void ap_queueLoopEnded();
    virtual void ap_clearPluginBypass();
    virtual void ap_onOptionAChanged(bool value);
    virtual void ap_onMuteChanged(bool value);
    virtual void ap_onOptionCChanged(int32_t value);
    // Asks the editor to refresh its window.
    virtual void ap_onOptionDChanged(int32_t value);
    // Bypassing a metered element whose wanted state is unmetered asks the
    // queue to apply the wanted states (owner code 11).
    virtual void ap_onBypassChanged(bool bypassed);
    virtual int32_t ap_getPassCount(int32_t passesToRun);
    virtual bool ap_canSkipRemainingPasses();
    virtual void ap_afterEndOfLastMetaProcessPass(const TMetaPassRecord& record);
    virtual TEditLink ap_getControllerLink();
    virtual TEditLink ap_getActiveEditLink();

    TPluginReference& reference() noexcept { return m_reference; }
    const TPluginDescriptorHandle& descriptor() const noexcept { return m_reference.descriptor; }
    IAudioQueue* owner() const noexcept { return m_owner; }
    EElementRole role() const noexcept { return m_role; }
    uint64_t elementId() const noexcept { return m_reference.elementId; }

    bool isInserted() const noexcept { return m_inserted; }
    bool isPrepared() const noexcept { return m_prepared; }
    bool isBypassed() const noexcept { return m_reference.isBypassed(); }
    bool isMetered() const noexcept { return m_metered.load(std::memory_order_relaxed); }
    bool isMuted() const noexcept { return m_mute.load(std::memory_order_relaxed); }
    bool isFadedOut() const noexcept { return m_fadedOut; }
    int32_t inputChannels() const noexcept { return m_inputChannels; }
    int32_t outputChannels() const noexcept { return m_outputChannels; }
    int32_t inputSampleRate() const noexcept { return m_inputSampleRate; }
    int32_t outputSampleRate() const noexcept { return m_outputSampleRate; }
    int32_t maxBlockSize() const noexcept { return m_maxBlockSize; }
    int32_t lastResult() const noexcept { return m_lastResult; }
    int32_t latencyAfter() const noexcept { return m_latencyAfter; }
    double speed() const noexcept { return m_speed; }
    int32_t channelHint() const noexcept { return m_channelHint; }
    void setChannelHint(int32_t hint) noexcept { m_channelHint = hint; }
    int64_t framesReceived() const noexcept { return m_framesReceived; }
    int64_t framesDelivered() const noexcept { return m_framesDelivered; }
    const TSpeakerMap::Ptr& speakerMap() const noexcept { return m_speakerMap; }
    const TSamplePattern& outputPattern() const noexcept { return m_outputPattern; }
    AOpcodePack* opcodePack() const noexcept { return m_opcodePack; }
    // The pack the element applies; owned when ownsPack is set on the reference.
    void setOpcodePack(AOpcodePack* pack, bool owned);
    TLevelHistory& levelHistory() noexcept { return *m_levelHistory; }
    TTimeValueMonitoredChannel* timingChannel() const noexcept { return m_timingChannel.get(); }

    // Metering switches of the meters and the master section.
    void setMeterTap(bool tap) noexcept { m_meterTap.store(tap, std::memory_order_relaxed); }
    bool meterTap() const noexcept { return m_meterTap.load(std::memory_order_relaxed); }
    void setMeterInput(bool input) noexcept { m_meterInput.store(input, std::memory_order_relaxed); }
    bool meterInput() const noexcept { return m_meterInput.load(std::memory_order_relaxed); }
    void setMeteredWanted(bool wanted) noexcept { m_meteredWanted.store(wanted, std::memory_order_relaxed); }
    bool meteredWanted() const noexcept { return m_meteredWanted.load(std::memory_order_relaxed); }
    // Queue thread, before a block: metered takes the wanted value.
    void applyMeteredWanted() noexcept { m_metered.store(meteredWanted(), std::memory_order_relaxed); }
    // The element whose meter tap gets this element's blocks; null: itself.
    void setMeterTarget(APlugin* target) noexcept { m_meterTarget = target; }
    void markReinsertNeeded() noexcept { m_reinsertNeeded = true; }
    bool reinsertNeeded() const noexcept { return m_reinsertNeeded; }
    // Clears both frame counters under the pass lock.
    void resetFrameCounters();

    std::weak_ptr<APlugin> weak() const { return m_selfPointer; }
    std::shared_ptr<void>& editList(int32_t which) noexcept { return m_editLists[which & 1]; }
    std::shared_ptr<void>& pendingEdit() noexcept { return m_pendingEdit; }

protected:
    // Sources and sinks: option D 0, channel hint -1 and a fresh id.
    APlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, EElementRole role);

    // Notifications to the queue; 0 without one.
    int64_t notifyOwner(int32_t code, void* pointer = nullptr, int64_t value = 0);
    // Byte n is option n; 0 without a queue.
    uint64_t ownerOptions();
    // Option 0 set and option 2 clear: a queue that plays to the device.
    bool isLivePlaybackQueue();
    // The queue's start context, or a default one without a queue.
    const TAudioQueueContext& ownerContext();
    // The speaker map of the element's output, outside an insertion.
    void setSpeakerMap(const TSpeakerMap::Ptr& speakerMap);
    // What the next GetLastResult answers; a source that stopped keeps it.
    void setLastResult(int32_t code) noexcept { m_lastResult = code; }
    void setMetered(bool metered) noexcept { m_metered.store(metered, std::memory_order_relaxed); }
    // The fields of the options record (opcodes 33 and 34).
    bool optionA() const noexcept { return m_optionA.load(std::memory_order_relaxed); }
    int32_t optionC() const noexcept { return m_optionC.load(std::memory_order_relaxed); }
    int32_t optionD() const noexcept { return m_optionD.load(std::memory_order_relaxed); }
    // Serialises the options and the state transfer of derived elements.
    QRecursiveMutex& optionLock() noexcept { return m_optionLock; }

    // Set by ap_insertInQueue.
    int32_t m_inputChannels = 0;
    int32_t m_outputChannels = 0;
    int32_t m_inputSampleRate = 0;
    int32_t m_outputSampleRate = 0;

private:
    friend class TPluginReference;

    int32_t insert(TInsertionRequest& request);
    int32_t remove();
    int32_t reconnect(TInsertionRequest& request);
    int32_t setBypass(bool bypassed);
    int32_t prepare(const TAudioQueueContext& context);
    int32_t afterPass(bool lastPass, bool failed);
    int32_t setStreamTiming(const TStreamTiming& timing);
    int32_t takeLevels(double* peaks, int32_t count, const TLevelTimeStamp& until);
    int32_t setOptions(const TElementOptions& options);
    void rebuildOutputPattern();
    void clearCounters() noexcept;
    void logStep(const char* step);

    TPluginReference m_reference;
    IAudioQueue* m_owner;
    std::shared_ptr<void> m_editLists[2];
    std::shared_ptr<void> m_pendingEdit;
    QRecursiveMutex m_optionLock;
    QRecursiveMutex m_passLock;
    EElementRole m_role = EElementRole::Processor;
    TRetainPtr<TTimeValueMonitoredChannel> m_timingChannel;
    std::atomic<bool> m_meterTap{false};
    std::atomic<bool> m_metered{false};
    std::atomic<bool> m_meterInput{false};
    std::atomic<bool> m_meteredWanted{false};
    bool m_inserted = false;
    std::atomic<bool> m_optionA{false};
    std::atomic<bool> m_mute{false};
    bool m_fadedOut = false; // queue thread
    bool m_reinsertNeeded = false;
    TRetainPtr<TLevelHistory> m_levelHistory;
    int64_t m_framesReceived = 0;
    int64_t m_framesDelivered = 0;
    int32_t m_latencyAfter = 0;
    double m_speed = 1.0;
    std::atomic<int32_t> m_optionC{0};
    std::atomic<int32_t> m_optionD{0};
    int32_t m_lastResult = 0;
    AOpcodePack* m_opcodePack = nullptr;
    TSpeakerMap::Ptr m_speakerMap;
    TSamplePattern m_outputPattern;
    int32_t m_channelHint;
    std::shared_ptr<APlugin> m_selfPointer; // deleter does nothing
    APlugin* m_meterTarget = nullptr;
    int32_t m_maxBlockSize = 0;
    bool m_prepared = false;
};

// Elements that produce audio: the first of every chain.
class ASourcePlugin : public APlugin
{
public:
    ASourcePlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner);

    // An output speaker layout forced by the user; the base ignores it.
    virtual void ap_setOutputSpeakerMap(const TSpeakerMap::Ptr& speakerMap);
    virtual void ap_clearOutputSpeakerMap();
};

// Elements at the end of a chain.
class ASinkPlugin : public APlugin
{
public:
    ASinkPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner);
};

// The soft-mute gain of sample i of n while fading (linear curve).
double SoftMuteGain(int32_t i, int32_t n, bool fadingOut) noexcept;
