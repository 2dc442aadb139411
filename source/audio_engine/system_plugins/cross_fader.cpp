#include "source/audio_engine/system_plugins/cross_fader.h"

#include "foundation/containers/object_id.h"
#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/fade_curves.h"
#include "source/audio_engine/sample_blocks.h"
#include "source/audio_engine/system_plugins/audio_broadcaster.h"
#include "source/audio_engine/system_plugins/render_source.h"
#include "source/audio_engine/system_plugins/rendering_job.h"

#include <algorithm>

TCrossFaderPlugin::TCrossFaderPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner,
                                     TRenderingOpcodePack* job)
    : APlugin(descriptor, owner, 0, -1, uint64_t(NewUniqueId()))
    , m_job(job)
    , m_curve(CrossfadeDefaults().curve.load())
{
}

TCrossFaderPlugin::~TCrossFaderPlugin() = default;

float TCrossFaderPlugin::CurveGain(int32_t curve, double x) noexcept
{
    const EFadeCurve shape = curve >= 0 && curve <= 6 ? static_cast<EFadeCurve>(curve) : EFadeCurve::Linear;
    return float(FadeCurveValue(shape, x));
}

const TRenderingOpcodePack* TCrossFaderPlugin::setup() const noexcept
{
    if (!m_job)
        return nullptr;
    return m_job->sourceJob ? m_job->sourceJob : m_job.get();
}

TAudioQueueResult TCrossFaderPlugin::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr&)
{
    m_inputSampleRate = sampleRate;
    return PlainInsertion(sampleRate, channelCount, m_inputChannels, m_outputChannels, m_outputSampleRate);
}

TAudioQueueResult TCrossFaderPlugin::ap_prepareProcessingPass(const TAudioQueueContext& context)
{
    m_capacity = 0;
    m_fadedIn = 0;
    const TSourcePluginToRenderAudioObject* source = RenderSourceOfJob(setup());
    m_edgeLength = source ? source->edgeLength() : 0;
    if (m_edgeLength == 0)
        m_edgeLength = int32_t(int64_t(m_outputSampleRate) * CrossfadeDefaults().durationMs.load() / 1000);
    m_active = m_edgeLength >= 2 && !context.option(EQueueOption::DeviceDriven) ? 1 : 0;
    if (m_active) {
        m_capacity = std::max(2 * m_edgeLength, m_edgeLength + kHeadroom);
        m_buffer.resize(std::max(m_inputChannels, 1), m_capacity);
        ClearChannelSamplesDouble(m_buffer.channelCount(), m_buffer.channels(), 0, m_capacity);
    }
    return 0;
}

int32_t TCrossFaderPlugin::ap_getLatency()
{
    return m_active ? m_capacity : 0;
}

void TCrossFaderPlugin::crossfadeStart()
{
    const TRenderingOpcodePack* options = setup();
    const int32_t length = m_edgeLength;
    if (options && options->crossfadeStart) {
        double* const* held = m_buffer.channels();
        for (int32_t i = 0; i < length; ++i) {
            const double gain = CurveGain(m_curve, double(i) / double(length));
            for (int32_t c = 0; c < m_buffer.channelCount(); ++c)
                held[c][i] *= gain;
        }
        const TSourcePluginToRenderAudioObject* source = RenderSourceOfJob(options);
        const TSampleRing* head = source ? &source->headRing() : nullptr;
        const int32_t n = head ? std::min(length, head->writePosition()) : 0;
        const int32_t sourceChannels = head ? head->channelCount() : 0;
        for (int32_t i = 0; i < n && sourceChannels > 0; ++i) {
            const double gain = CurveGain(m_curve, double(n - i) / double(n));
            for (int32_t c = 0; c < m_buffer.channelCount(); ++c)
                held[c][i] += head->channels()[c % sourceChannels][i] * gain;
        }
    }
    m_fadedIn = 1;
}

TAudioQueueResult TCrossFaderPlugin::ap_process(TAudioQueueBlock& block)
{
    const int32_t n = block.blockFrames;
    if (!m_active) {
        if (block.outputChannels && block.outputChannels != block.inputChannels)
            CopyChannelSamplesDouble(m_outputChannels, block.inputChannels, 0, n, block.outputChannels, 0);
        return n;
    }

    const int32_t channels = m_buffer.channelCount();
    const double* const* input = block.inputChannels;
    if (m_capacity - m_buffer.writePosition() < n) {
        // Deliveries go to the block's arrays, which may be the input's.
        if (m_spare.channelCount() < channels || m_spare.length() < n)
            m_spare.setSize(channels, std::max(n, m_spare.length()));
        CopyChannelSamplesDouble(channels, block.inputChannels, 0, n, m_spare.channelPointers(), 0);
        input = m_spare.channelPointers();
    }

    int32_t taken = 0;
    int32_t delivered = 0;
    while (taken < n) {
        taken += m_buffer.append(input, taken, n - taken);
        if (!m_fadedIn && m_buffer.writePosition() >= 2 * m_edgeLength)
            crossfadeStart();
        if (m_buffer.writePosition() >= m_capacity) {
            const int32_t deliver = m_capacity - m_edgeLength;
            if (block.capacityFrames < delivered + deliver && !block.resize(delivered + deliver, channels))
                return kElementGrowFailed;
            CopyChannelSamplesDouble(channels, m_buffer.channels(), 0, deliver, block.writeChannels(), delivered);
            // The last L frames move to the front and stay held.
            m_buffer.setFill(deliver);
            (void)m_buffer.dropFront();
            delivered += deliver;
        }
    }
    (void)block.setFrames(delivered);
    return delivered;
}

void TCrossFaderPlugin::crossfadeEnd()
{
    const TRenderingOpcodePack* options = setup();
    if (!options || !options->crossfadeEnd || !m_fadedIn)
        return;
    const int32_t held = m_buffer.writePosition();
    const int32_t length = std::min(m_edgeLength, held);
    double* const* frames = m_buffer.channels();
    const int32_t first = held - length;
    for (int32_t i = 0; i < length; ++i) {
        const double gain = CurveGain(m_curve, double(m_edgeLength - i) / double(m_edgeLength));
        for (int32_t c = 0; c < m_buffer.channelCount(); ++c)
            frames[c][first + i] *= gain;
    }
    const TSourcePluginToRenderAudioObject* source = RenderSourceOfJob(options);
    const TSampleRing* tail = source ? &source->tailRing() : nullptr;
    const int32_t n = tail ? std::min(length, tail->fill()) : 0;
    const int32_t sourceChannels = tail ? tail->channelCount() : 0;
    const int32_t capacity = tail ? tail->capacity() : 0;
    for (int32_t i = 0; i < n && sourceChannels > 0 && capacity > 0; ++i) {
        int32_t at = (tail->writePosition() + i - n) % capacity;
        if (at < 0)
            at += capacity;
        const double gain = CurveGain(m_curve, double(i) / double(n));
        for (int32_t c = 0; c < m_buffer.channelCount(); ++c)
            frames[c][held - n + i] += tail->channels()[c % sourceChannels][at] * gain;
    }
}

TAudioQueueResult TCrossFaderPlugin::ap_finalizeProcessingPass(const TPassOutput*)
{
    if (!m_active)
        return 0;
    crossfadeEnd();
    TPushRequest request;
    request.channels = m_buffer.channels();
    request.frames = m_buffer.writePosition();
    request.channelCount = m_buffer.channelCount();
    request.after = &reference();
    notifyOwner(int32_t(EOwnerCode::PushThrough), &request);
    m_buffer.clear();
    return 0;
}
