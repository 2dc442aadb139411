#include "source/audio_engine/system_plugins/cdr_ring_buffer_output.h"

#include "dsp/interleaved_conversion.h"
#include "source/audio_engine/audio_queue_block.h"

#include <algorithm>

namespace {

constexpr int32_t kNeedsStereo = 1018;

// The free samples that can be written at the write index in one run.
int32_t ContiguousFreeSamples(const TCdWriterRing& ring)
{
    const int32_t size = ring.size();
    if (ring.fill >= size)
        return 0;
    int32_t read = ring.writeIndex - ring.fill;
    if (read < 0)
        read += size;
    return ring.writeIndex < read ? read - ring.writeIndex : size - ring.writeIndex;
}

} // namespace

TCdrRingBufferOutputPlugIn::TCdrRingBufferOutputPlugIn(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner,
                                                       TCdrRingBufferOpcodePack* job)
    : ASinkPlugin(descriptor, owner)
    , m_job(job)
{
    if (m_job)
        m_job->elementSlot = this;
}

TCdrRingBufferOutputPlugIn::~TCdrRingBufferOutputPlugIn()
{
    if (m_job == nullptr)
        return;
    const int32_t code = RenderingJobSucceeds(m_job) ? kCdStreamEnded : kCdStreamAbandoned;
    if (m_job->ringLock)
        ArriveAtCdStreamEnd(m_job->writerSignals, m_job->ringLock, true, code);
    if (m_job->elementSlot == this)
        m_job->elementSlot = nullptr;
    delete m_job;
}

TAudioQueueResult TCdrRingBufferOutputPlugIn::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount,
                                                               TSpeakerMap::Ptr&)
{
    m_inputSampleRate = sampleRate;
    m_outputSampleRate = sampleRate;
    m_inputChannels = channelCount;
    m_outputChannels = channelCount;
    if (m_job && m_job->requiredChannels != 0 && m_job->requiredChannels != channelCount)
        return kNeedsStereo;
    return 0;
}

TAudioQueueResult TCdrRingBufferOutputPlugIn::ap_process(TAudioQueueBlock& block)
{
    const int32_t n = block.blockFrames;
    if (n == 0)
        return kStopped;
    if (m_job == nullptr || m_job->ring == nullptr || m_job->writerSignals == nullptr || m_job->ringLock == nullptr)
        return kEndOfStream;
    TCdWriterRing& ring = *m_job->ring;
    TCdWriterSignals& writerSignals = *m_job->writerSignals;
    const int32_t perFrame = std::max(m_job->samplesPerFrame, 1);
    double* const mono[2] = {block.inputChannels[0], block.inputChannels[0]};
    const double* const* channels = m_inputChannels == 1 ? mono : block.inputChannels;

    int32_t remaining = n;
    int32_t written = 0;
    while (remaining > 0) {
        const bool signalled = writerSignals.spaceAvailable.waitFor(kWaitMs);
        if (writerSignals.stopRequested()) {
            remaining = kEndOfStream;
            break;
        }
        if (!signalled)
            continue;
        QMutexLocker<QRecursiveMutex> lock(m_job->ringLock);
        const int32_t size = ring.size();
        int32_t count = ContiguousFreeSamples(ring) / perFrame;
        if (count > 0) {
            count = std::min(count, remaining);
            EncodeDoubleToInterleaved(channels, written, 2, count, ring.samples.data(), ring.writeIndex / 2,
                                      m_job->sampleFormat);
            ring.writeIndex += count * 2;
            if (ring.writeIndex >= size)
                ring.writeIndex -= size;
            ring.fill = std::min(size, ring.fill + count * 2);
            remaining -= count;
            written += count;
        }
        if (m_job->fillReport && size > 0)
            m_job->fillReport->exchange(float(ring.fill / 2) / float(size / 2));
        writerSignals.spaceAvailable.setTo(ring.fill < size);
        writerSignals.dataAvailable.setTo(ring.fill > 0);
        writerSignals.empty.setTo(ring.fill == 0);
    }
    return remaining;
}
