#include "source/audio_engine/system_plugins/frequency_mask_splitter.h"

#include "foundation/containers/object_id.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "source/audio_engine/sample_blocks.h"
#include "source/audio_engine/system_plugins/audio_broadcaster.h"

#include <algorithm>

namespace {

constexpr int32_t kDryRingDeviceBlocks = 9;
constexpr int32_t kDefaultEditorMode = 1;

} // namespace

// ---------------------------------------------------------------------------
// AAudioQueueElementAddon

TAudioQueueResult AAudioQueueElementAddon::insert(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr&)
{
    m_sampleRate = m_owner ? m_owner->outputSampleRate() : sampleRate;
    if (m_sampleRate <= 0)
        m_sampleRate = sampleRate;
    m_channels = channelCount;
    return 0;
}

// ---------------------------------------------------------------------------
// TSpectrumSplitterAddon

TSpectrumSplitterAddon::TSpectrumSplitterAddon(APlugin* owner)
    : AAudioQueueElementAddon(owner)
    , m_processor(std::make_unique<Halvorn::Spectral::BlockSpectralProcessor>())
{
}

TSpectrumSplitterAddon::~TSpectrumSplitterAddon()
{
    afterPass();
}

TAudioQueueResult TSpectrumSplitterAddon::insert(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& map)
{
    AAudioQueueElementAddon::insert(sampleRate, channelCount, map);
    m_sampleRate = sampleRate;
    return 0;
}

TAudioQueueResult TSpectrumSplitterAddon::prepare(const TAudioQueueContext& context)
{
    if (m_prepared)
        return 0;
    m_settingsHold = context.spectrumSettings;
    m_settings = m_settingsHold.get();
    if (m_settings)
        m_settings->splitter.store(this);
    m_offline = context.option(EQueueOption::CreatorDriven);
    m_realTime = context.isRealTimeDeviceQueue();
    if (m_realTime && !RealTimeSplitterActive().exchange(true))
        m_setRealTimeFlag = true;

    const int32_t channels = std::max(m_channels, 1);
    m_processor->setLength(m_settings && m_settings->blockLength > 0 ? m_settings->blockLength : kDefaultLength);
    (void)m_processor->setSampleRate(float(m_sampleRate));
    (void)m_processor->setChannels(channels, channels);
    if (m_processor->activate()) {
        m_processorActive = false;
        return ToCode(EAudioEngineError::PushFailed);
    }
    m_processorActive = true;
    m_processor->reset();
    m_latency = m_processor->latency();
    m_blockLength = m_processor->hop();
    m_swallowed = 0;
    m_delayA.configure(channels, m_latency, true);
    m_delayB.configure(channels, m_latency, false);
    m_received = 0;
    m_emitted = 0;
    m_maskIndex = 0;
    m_removed.resize(channels, std::max(m_latency, 1));

    m_fifo.setSize(channels, m_blockLength);
    m_inputCopy.setSize(channels, 4096);
    m_usedDelay = false;
    m_fifoFill = 0;
    m_floatIn.setSize(channels, m_blockLength);
    m_floatOut.setSize(channels, m_blockLength);
    m_processed.setSize(channels, m_blockLength);
    m_delayedDry.setSize(channels, m_blockLength);
    const int32_t bins = m_processor->binCount();
    m_inverted.assign(std::size_t(bins) * std::size_t(channels), 1.0f);
    m_gains.assign(std::size_t(channels), nullptr);
    m_prepared = true;
    return 0;
}

void TSpectrumSplitterAddon::processFifoBlock(int32_t mode)
{
    const int32_t channels = m_fifo.channelCount();
    const int32_t length = m_blockLength;
    const int32_t bins = m_processor->binCount();
    const bool selection = m_settings && m_settings->enabled;
    if (m_settings && !m_settings->maskFrames.empty() && m_settings->binCount == bins) {
        const int32_t frames = int32_t(m_settings->maskFrames.size());
        const std::vector<float>& mask = m_settings->maskFrames[std::size_t(std::min(m_maskIndex, frames - 1))];
        ++m_maskIndex;
        if (int64_t(mask.size()) >= int64_t(bins) * channels) {
            const bool invert = !selection && mode == 2;
            for (int32_t c = 0; c < channels; ++c) {
                const float* gains = mask.data() + std::size_t(c) * std::size_t(bins);
                if (invert) {
                    float* inverted = m_inverted.data() + std::size_t(c) * std::size_t(bins);
                    for (int32_t b = 0; b < bins; ++b)
                        inverted[b] = 1.0f - gains[b];
                    gains = inverted;
                }
                m_gains[std::size_t(c)] = gains;
            }
            m_processor->setGains(m_gains.data());
        }
    }

    for (int32_t c = 0; c < channels; ++c) {
        const double* from = m_fifo.channel(c);
        float* to = m_floatIn.channel(c);
        for (int32_t i = 0; i < length; ++i)
            to[i] = float(from[i]);
    }
    // Streaming: the output lags the input by the processor's latency.
    m_processor->process(const_cast<float**>(m_floatIn.channelPointers()),
                         const_cast<float**>(m_floatOut.channelPointers()), length);
    for (int32_t c = 0; c < channels; ++c) {
        const float* from = m_floatOut.channel(c);
        double* to = m_processed.channel(c);
        for (int32_t i = 0; i < length; ++i)
            to[i] = double(from[i]);
    }
    if (selection)
        m_delayB.process(m_fifo.channelPointers(), m_delayedDry.channelPointers(), 0, length);
}

int32_t TSpectrumSplitterAddon::runCore(const double* const* input, int32_t n, double* const* output,
                                        int32_t outputOffset, int32_t mode)
{
    const int32_t channels = m_fifo.channelCount();
    const int32_t length = m_blockLength;
    const bool selection = m_settings && m_settings->enabled;
    const int32_t limit = m_sampleRate * kRemovedSeconds;
    int32_t out = 0;
    for (int32_t taken = 0; taken < n;) {
        const int32_t run = std::min(length - m_fifoFill, n - taken);
        CopyChannelSamplesDouble(channels, input, taken, run, m_fifo.channelPointers(), m_fifoFill);
        m_fifoFill += run;
        taken += run;
        m_received += run;
        if (m_fifoFill < length)
            continue;
        m_fifoFill = 0;
        processFifoBlock(mode);
        if (m_swallowed < m_latency) {
            m_swallowed += length; // the processor's own delay
            continue;
        }
        double* const* processed = m_processed.channelPointers();
        if (selection) {
            // What the masks took away: the delayed dry block less the processed one.
            double* const* removed = m_delayedDry.channelPointers();
            if (!m_offline && mode != 0 && mode != 2) {
                ClearChannelSamplesDouble(channels, removed, 0, length);
            } else {
                for (int32_t c = 0; c < channels; ++c)
                    for (int32_t i = 0; i < length; ++i)
                        removed[c][i] -= processed[c][i];
            }
            if (m_removed.fill() + length > limit)
                return -1; // the ring may not hold more than ten seconds
            if (m_removed.capacity() - m_removed.fill() < length)
                m_removed.grow(std::min(limit, std::max(2 * m_removed.capacity(), m_removed.fill() + length)));
            m_removed.write(removed, 0, length, false);
            if (mode == 2)
                ClearChannelSamplesDouble(channels, processed, 0, length);
        }
        CopyChannelSamplesDouble(channels, processed, 0, length, output, outputOffset + out);
        out += length;
        m_emitted += length;
    }
    return out;
}

TAudioQueueResult TSpectrumSplitterAddon::process(TAudioQueueBlock& block)
{
    const int32_t n = block.blockFrames;
    if (!m_prepared)
        return n;
    const int32_t mode = m_offline ? 1 : SpectrumEditorProcessingMode(kDefaultEditorMode);
    const bool selection = m_settings && m_settings->enabled;
    const int32_t channels = m_fifo.channelCount();
    if ((!selection && mode == 0) || m_owner->isBypassed() || m_settings == nullptr) {
        const int32_t out = m_delayA.process(block.inputChannels, block.writeChannels(), 0, n);
        m_usedDelay = true;
        m_received += n;
        m_emitted += out;
        (void)block.setFrames(out);
        return out;
    }
    if (block.capacityFrames < n + m_latency && !block.resize(n + m_latency, std::max(block.channels, channels)))
        return kElementGrowFailed;
    // The output may run ahead of the input read so far: the core reads a copy.
    if (m_inputCopy.length() < n)
        m_inputCopy.setSize(channels, n);
    CopyChannelSamplesDouble(channels, block.inputChannels, 0, n, m_inputCopy.channelPointers(), 0);
    m_usedDelay = false;
    const int32_t out = runCore(m_inputCopy.channelPointers(), n, block.writeChannels(), 0, mode);
    if (out < 0)
        return -1;
    (void)block.setFrames(out);
    return out;
}

TAudioQueueResult TSpectrumSplitterAddon::finalize()
{
    if (!m_offline) {
        ClearSpectrumEditorProcessingMode();
        return 0;
    }
    if (!m_prepared)
        return 0;
    const int32_t channels = m_fifo.channelCount();
    const int64_t owed = m_received - m_emitted;
    if (owed <= 0)
        return ToCode(EAudioEngineError::PushFailed);
    const int32_t silence = int32_t(std::min<int64_t>(owed + m_blockLength, 1 << 24));
    TSampleBuffer<double> zeros(channels, silence);
    ClearChannelSamplesDouble(channels, zeros.channelPointers(), 0, silence);
    TSampleBuffer<double> output(channels, silence + m_blockLength + m_latency);
    // The frames still held leave the way the pass's audio went.
    const int32_t produced = m_usedDelay
        ? m_delayA.process(zeros.channelPointers(), output.channelPointers(), 0, silence)
        : runCore(zeros.channelPointers(), silence, output.channelPointers(), 0, 1);
    const int32_t due = int32_t(std::min<int64_t>(produced, owed));
    if (due <= 0)
        return ToCode(EAudioEngineError::PushFailed);
    TPushRequest request;
    request.channels = output.channelPointers();
    request.frames = due;
    request.channelCount = channels;
    request.after = m_owner ? &m_owner->reference() : nullptr;
    if (IAudioQueue* queue = m_owner ? m_owner->owner() : nullptr)
        queue->notify(int32_t(EOwnerCode::PushThrough), &request, 0);
    return 0;
}

TAudioQueueResult TSpectrumSplitterAddon::afterPass()
{
    if (m_setRealTimeFlag) {
        RealTimeSplitterActive().store(false);
        m_setRealTimeFlag = false;
    }
    if (m_processorActive) {
        (void)m_processor->deactivate();
        m_processorActive = false;
    }
    if (m_settings) {
        TSpectrumSplitterAddon* self = this;
        m_settings->splitter.compare_exchange_strong(self, nullptr);
    }
    m_prepared = false;
    return 0;
}

// ---------------------------------------------------------------------------
// TPostInputDispatcherPlugin

TPostInputDispatcherPlugin::TPostInputDispatcherPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner)
    : APlugin(descriptor, owner, 0, -1, uint64_t(NewUniqueId()))
{
}

TPostInputDispatcherPlugin::~TPostInputDispatcherPlugin() = default;

TAudioQueueResult TPostInputDispatcherPlugin::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount,
                                                               TSpeakerMap::Ptr& speakerMap)
{
    m_inputSampleRate = sampleRate;
    m_outputSampleRate = sampleRate;
    m_inputChannels = channelCount;
    m_outputChannels = channelCount;
    if (m_splitter)
        return m_splitter->insert(sampleRate, channelCount, speakerMap);
    return 0;
}

TAudioQueueResult TPostInputDispatcherPlugin::ap_prepareProcessingPass(const TAudioQueueContext& context)
{
    m_mode = context.sourceKind;
    m_realTime = context.isRealTimeDeviceQueue();
    m_firstBlock = true;
    if (m_mode != 1 && m_mode != 2)
        return 0;
    if (!m_splitter) {
        m_splitter = std::make_unique<TSpectrumSplitterAddon>(this);
        markReinsertNeeded();
        int32_t rate = m_inputSampleRate;
        int32_t channels = m_inputChannels;
        TSpeakerMap::Ptr map = speakerMap();
        m_splitter->insert(rate, channels, map);
        notifyOwner(int32_t(EOwnerCode::Rearrange));
    }
    if (m_mode == 2) {
        TSpeedInformation speed;
        if (notifyOwner(int32_t(EOwnerCode::SpeedInformation), &speed) == 0)
            return ToCode(EAudioEngineError::PushFailed);
        if (speed.speed != 1.0 && speed.speed != -1.0)
            return ToCode(EAudioEngineError::SampleCountChanged);
    }
    return m_splitter->prepare(context);
}

TAudioQueueResult TPostInputDispatcherPlugin::ap_process(TAudioQueueBlock& block)
{
    const int32_t n = block.blockFrames;
    if (m_realTime) {
        if (m_firstBlock) {
            const int32_t latency = int32_t(notifyOwner(int32_t(EOwnerCode::LatencyBefore)));
            const int32_t frames = latency + kDryRingDeviceBlocks * std::max(AudioDeviceHooks().deviceBlockSize(), 0);
            block.dryRing.resize(m_inputChannels, std::max(frames, n));
            block.dryRing.clear();
        }
        (void)block.dryRing.push(block.inputChannels, 0, n, true);
    }
    m_firstBlock = false;
    const bool dryListening = DryListeningSwitch().load(std::memory_order_relaxed);
    if (dryListening != (block.dryListening != 0)) {
        block.dryListening = dryListening ? 1 : 0;
        notifyOwner(int32_t(EOwnerCode::SetFlag13), nullptr, dryListening ? 1 : 0);
    }
    if ((m_mode == 1 || m_mode == 2) && m_splitter)
        return m_splitter->process(block);
    if (block.outputChannels && block.outputChannels != block.inputChannels)
        CopyChannelSamplesDouble(m_inputChannels, block.inputChannels, 0, n, block.outputChannels, 0);
    return n;
}

TAudioQueueResult TPostInputDispatcherPlugin::ap_finalizeProcessingPass(const TPassOutput*)
{
    return m_splitter ? m_splitter->finalize() : TAudioQueueResult(0);
}

TAudioQueueResult TPostInputDispatcherPlugin::ap_afterProcessingPass(bool, bool)
{
    return m_splitter ? m_splitter->afterPass() : TAudioQueueResult(0);
}

TAudioQueueResult TPostInputDispatcherPlugin::ap_removedFromQueue()
{
    // The splitter's removal is the end of its pass.
    return m_splitter ? m_splitter->afterPass() : TAudioQueueResult(0);
}

TAudioQueueResult TPostInputDispatcherPlugin::ap_switchToMediaStreaming()
{
    APlugin::ap_switchToMediaStreaming();
    return ap_prepareProcessingPass(ownerContext());
}

int32_t TPostInputDispatcherPlugin::ap_getLatency()
{
    return m_splitter ? m_splitter->latency() : 0;
}

double TPostInputDispatcherPlugin::ap_getSpeedFactor()
{
    return m_splitter ? m_splitter->speedFactor() : 1.0;
}

int32_t TPostInputDispatcherPlugin::ap_getPassCount(int32_t)
{
    return 1;
}

// ---------------------------------------------------------------------------
// TSpectrumRecombinerPlugin

TSpectrumRecombinerPlugin::TSpectrumRecombinerPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner)
    : APlugin(descriptor, owner, 0, -1, uint64_t(NewUniqueId()))
{
}

TAudioQueueResult TSpectrumRecombinerPlugin::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount,
                                                              TSpeakerMap::Ptr&)
{
    m_inputSampleRate = sampleRate;
    return PlainInsertion(sampleRate, channelCount, m_inputChannels, m_outputChannels, m_outputSampleRate);
}

TAudioQueueResult TSpectrumRecombinerPlugin::ap_prepareProcessingPass(const TAudioQueueContext& context)
{
    m_mode = context.sourceKind;
    TSpectrumSplitterAddon* splitter = context.spectrumSettings ? context.spectrumSettings->splitter.load() : nullptr;
    m_removed = splitter ? &splitter->removedRing() : nullptr;
    return 0;
}

TAudioQueueResult TSpectrumRecombinerPlugin::ap_process(TAudioQueueBlock& block)
{
    const int32_t n = block.blockFrames;
    double* const* output = block.writeChannels();
    if (output != block.inputChannels)
        CopyChannelSamplesDouble(m_inputChannels, block.inputChannels, 0, n, output, 0);
    if (m_mode == 2 && m_removed)
        m_removed->read(output, m_inputChannels, 0, n, true, 1.0);
    return n;
}
