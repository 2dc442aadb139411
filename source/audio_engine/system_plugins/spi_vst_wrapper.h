#pragma once

// TVstAudioQueueElement: one hosted VST 2 or VST 3 plug-in instance inside
// an audio queue (a master-section slot, a montage effect, any chain built
// from plug-in descriptors). It maps the queue's passes onto the plug-in's
// life (rate, bus arrangement, activation, processing, suspension), hides
// the plug-in's latency, renders its tail, applies the slot's channel mode
// and bypass monitoring, and moves the plug-in's state through its
// TVstOpcodePack. Opening instances and the plug-in formats themselves
// belong to plug-in hosting (hooks/plugin_hosting.h).
//
// Threads: insertion, preparation, processing and finalisation on the
// queue's thread (the actions on the main thread); state transfer on the
// thread that sends opcode packs, under the option lock. Every VST 2 call
// holds the instance's mutex.

#include "audio_types/sample_buffer.h"
#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/hooks/plugin_hosting.h"
#include "source/audio_engine/sample_ring.h"

#include <cstdint>
#include <functional>
#include <memory>

class AVstPresetKit;
class TVstOpcodePack;

class TVstAudioQueueElement final : public APlugin
{
public:
    static constexpr int32_t kMaxChunk = 4096;
    static constexpr int32_t kPluginChannels = 6;
    static constexpr double kSilencedInput = 1e-25;

    using TPresetKitProvider = std::function<TEditLink()>;

    // holder: shares its instance, or receives a new one when empty; null:
    // a new instance for this element only. initialState is copied into
    // the element's pack and applied. Throws TAudioEngineError 1010 when
    // the plug-in does not open or its pack failed.
    TVstAudioQueueElement(const TPluginDescriptorHandle& descriptor, const QString& name, THostedInstanceHolder* holder,
                          IAudioQueue* owner, const TVstOpcodePack* initialState, int32_t optionD, int32_t channelHint,
                          uint64_t elementId);
    ~TVstAudioQueueElement() override;

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext& context) override;
    // real-time: no allocation but a block longer than any before; VST 2
    // calls hold the instance's mutex
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    TAudioQueueResult ap_finalizeProcessingPass(const TPassOutput* output) override;
    TAudioQueueResult ap_afterProcessingPass(bool lastPass, bool failed) override;
    TAudioQueueResult ap_removedFromQueue() override;
    TAudioQueueResult ap_switchToMediaStreaming() override;
    void ap_setParameter(TOpcodePackHeader* pack) override;
    void ap_getParameter(TOpcodePackHeader* pack) override;
    void ap_setStreamTiming(int32_t latencyAfter, double speedRatio) override;
    int32_t ap_getLatency() override;
    void ap_clearPluginBypass() override;
    TEditLink ap_getControllerLink() override;
    TEditLink ap_getActiveEditLink() override;

    // The owner's kit instead of the element's own.
    void setPresetKitProvider(TPresetKitProvider provider) { m_kitProvider = std::move(provider); }

    TVstOpcodePack* pack() const noexcept { return m_pack; }
    const THostedInstanceHolder& instance() const noexcept { return m_instance; }
    // The VST 3 wrapper; null for a VST 2 plug-in.
    IVst3Effect* vst3Effect() const noexcept { return m_vst3; }
    int32_t pluginInputs() const noexcept { return m_pluginInputs; }
    int32_t pluginOutputs() const noexcept { return m_pluginOutputs; }
    bool downmix() const noexcept { return m_downmix; }
    bool replacing() const noexcept { return m_replacing; }
    bool hasLatency() const noexcept { return m_hasLatency; }
    int32_t latencyToSkip() const noexcept { return m_latencyToSkip; }
    int64_t framesProcessed() const noexcept { return m_processed; }
    int64_t framesDelivered() const noexcept { return m_delivered; }

private:
    struct TCrossfade
    {
        int32_t start = 0;
        int32_t length = 0;
        int32_t current = 0;
        int32_t remaining = 0;
    };

    void suspend();
    void prepareBuffers(int32_t blockSize);
    // Runs n frames of the arrays (room for n + 4096 frames, at least the
    // wider of the queue's counts) through the plug-in in chunks; the output
    // is written back to the front of the arrays. The frames produced after
    // the latency skip.
    int32_t processFrames(double* const* channels, int32_t n);
    // One plug-in call of at most a chunk: queue input channels in, queue
    // output channels out (the arrays may be the same).
    void runPlugin(const double* const* input, double* const* output, int32_t frames);
    void callPlugin(double* const* inputs, double* const* outputs, int32_t frames);
    void applyModeBefore(double* in0, double* in1, int32_t frames);
    void applyModeAfter(double* out0, double* out1, const double* const* dry, int32_t frames);
    // Silence through the plug-in; the first `due` frames of its output go
    // on to the next element. False when none went on.
    bool emitSilence(int32_t frames, int64_t due);
    int32_t vst3Latency();

    THostedInstanceHolder m_instance;
    IVst2Effect* m_vst2 = nullptr;
    IVst3Effect* m_vst3 = nullptr;
    TVstOpcodePack* m_pack = nullptr;
    bool m_replacing = false;
    bool m_downmix = false;
    bool m_copyFirstInput = false; // the VST 3 arrangement flag
    bool m_arrangementMismatched = false;
    int32_t m_pluginInputs = 2;
    int32_t m_pluginOutputs = 2;
    int32_t m_blockSize = kMaxChunk;
    int32_t m_latency = 0;
    int32_t m_latencyToSkip = 0;
    int32_t m_vst2BlockSize = 0;
    int64_t m_processed = 0;
    int64_t m_delivered = 0;
    bool m_hasLatency = false;
    bool m_offline = false;

    TSampleBuffer<double> m_conversion;
    TSampleBuffer<double> m_spareIn;
    TSampleBuffer<double> m_spareOut;
    TSampleBuffer<float> m_floatIn;
    TSampleBuffer<float> m_floatOut;
    TSampleBuffer<double> m_fifo;
    int32_t m_fifoFill = 0;
    TSampleBuffer<double> m_tail;
    TDelayLine m_dryDelay;
    TSampleBuffer<double> m_dryOut;
    TDelayLine m_modeDelay[2];
    TSampleBuffer<double> m_modeScratch;
    TSampleBuffer<double> m_flush;

    bool m_hasCrossfade = false;
    TCrossfade m_crossfade;
    std::unique_ptr<AVstPresetKit> m_kit;
    TPresetKitProvider m_kitProvider;
};

// Makes the element of a hosted descriptor (kinds 5 and 7) for the queue;
// CreateQueueElement's way to hosted plug-ins when hosting installs no
// factory of its own. Throws what the construction throws.
TPluginReference* MakeHostedQueueElement(const TPluginDescriptorHandle& descriptor,
                                         const TElementConstruction& construction);
