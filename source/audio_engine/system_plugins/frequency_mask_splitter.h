#pragma once

// Spectral selections in a queue. The post-input dispatcher sits right after
// the source: in real-time playback it keeps the chain's input in the
// block's dry ring (for dry listening and the wet/dry combiner) and follows
// the dry-listening switch; in a spectral pass it hands the audio to its
// add-on, the spectrum splitter, which applies the selection's per-block
// gain masks through the block spectral processor and keeps what the masks
// take away in a ring; the spectrum recombiner near the end of the chain
// adds that ring back in spectral mode 2.
//
// Threads: the queue thread; the dry-listening switch and the spectrum
// editor's mode are set on the main thread.

#include "dsp/fourier/block_processor.h"
#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/sample_ring.h"
#include "source/audio_engine/frequency_mask_settings.h"

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr const char* kPostInputDispatcherName = "Sys: Post-Input Dispatcher";
inline constexpr const char* kSpectrumRecombinerName = "Sys: Spectrum Recombiner";

// A part of a queue element that does its work for it.
class AAudioQueueElementAddon
{
public:
    explicit AAudioQueueElementAddon(APlugin* owner)
        : m_owner(owner)
    {
    }
    AAudioQueueElementAddon(const AAudioQueueElementAddon&) = delete;
    AAudioQueueElementAddon& operator=(const AAudioQueueElementAddon&) = delete;
    virtual ~AAudioQueueElementAddon() = default;

    virtual double speedFactor() { return 1.0; }
    virtual int32_t latency() { return 0; }
    // The owner's rate; both channel counts become the offered count.
    virtual TAudioQueueResult insert(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap);
    virtual TAudioQueueResult prepare(const TAudioQueueContext& context) = 0;
    virtual TAudioQueueResult finalize() = 0;
    virtual TAudioQueueResult afterPass() = 0;
    virtual TAudioQueueResult process(TAudioQueueBlock& block) = 0;

    APlugin* owner() const noexcept { return m_owner; }

protected:
    APlugin* m_owner;
    int32_t m_sampleRate = 0;
    int32_t m_channels = 0;
};

class TSpectrumSplitterAddon final : public AAudioQueueElementAddon
{
public:
    static constexpr int32_t kDefaultLength = 1024;
    static constexpr int32_t kRemovedSeconds = 10;

    explicit TSpectrumSplitterAddon(APlugin* owner);
    ~TSpectrumSplitterAddon() override;

    int32_t latency() override { return m_latency; }
    TAudioQueueResult insert(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    TAudioQueueResult prepare(const TAudioQueueContext& context) override;
    TAudioQueueResult finalize() override;
    TAudioQueueResult afterPass() override;
    // real-time: no locks but the spectrum editor's mode; grows the block
    // and the removed-signal ring only when they are too small
    TAudioQueueResult process(TAudioQueueBlock& block) override;

    // What the masks took away, for the recombiner.
    TSampleRing& removedRing() noexcept { return m_removed; }
    bool isPrepared() const noexcept { return m_prepared; }
    int64_t framesReceived() const noexcept { return m_received; }
    int64_t framesEmitted() const noexcept { return m_emitted; }

private:
    // Feeds n frames; the processed frames that are due go to the output
    // from its offset. The frames output, or -1 when the removed signal
    // would exceed its limit.
    int32_t runCore(const double* const* input, int32_t n, double* const* output, int32_t outputOffset,
                    int32_t mode);
    void processFifoBlock(int32_t mode);

    const TSpectrumPluginSettings* m_settings = nullptr;
    std::shared_ptr<const TSpectrumPluginSettings> m_settingsHold;
    std::unique_ptr<Halvorn::Spectral::BlockSpectralProcessor> m_processor;
    bool m_prepared = false;
    bool m_processorActive = false;
    TSampleBuffer<double> m_fifo;
    int32_t m_fifoFill = 0;
    TSampleBuffer<float> m_floatIn;
    TSampleBuffer<float> m_floatOut;
    TSampleBuffer<double> m_processed;
    TSampleBuffer<double> m_delayedDry;
    TSampleBuffer<double> m_inputCopy;
    std::vector<float> m_inverted;
    std::vector<const float*> m_gains;
    TSampleRing m_removed;
    TDelayLine m_delayA;
    TDelayLine m_delayB;
    int32_t m_latency = 0;
    int32_t m_swallowed = 0;
    int32_t m_blockLength = 0;
    int64_t m_received = 0;
    int64_t m_emitted = 0;
    int32_t m_maskIndex = 0;
    bool m_realTime = false;
    bool m_setRealTimeFlag = false;
    bool m_offline = false;
    bool m_usedDelay = false; // the pass went through delay A only
};

class TPostInputDispatcherPlugin final : public APlugin
{
public:
    TPostInputDispatcherPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner);
    ~TPostInputDispatcherPlugin() override;

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext& context) override;
    // real-time: no locks; sizes the dry ring on the first pass
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    TAudioQueueResult ap_finalizeProcessingPass(const TPassOutput* output) override;
    TAudioQueueResult ap_afterProcessingPass(bool lastPass, bool failed) override;
    TAudioQueueResult ap_removedFromQueue() override;
    TAudioQueueResult ap_switchToMediaStreaming() override;
    int32_t ap_getLatency() override;
    double ap_getSpeedFactor() override;
    int32_t ap_getPassCount(int32_t passesToRun) override;
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

    TSpectrumSplitterAddon* splitter() const noexcept { return m_splitter.get(); }
    int32_t spectralMode() const noexcept { return m_mode; }

private:
    std::unique_ptr<TSpectrumSplitterAddon> m_splitter;
    int32_t m_mode = 0;
    bool m_realTime = false;
    bool m_firstBlock = true;
};

class TSpectrumRecombinerPlugin final : public APlugin
{
public:
    TSpectrumRecombinerPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner);

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext& context) override;
    // real-time: no locks, no allocation
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

private:
    int32_t m_mode = 0;
    TSampleRing* m_removed = nullptr;
};
