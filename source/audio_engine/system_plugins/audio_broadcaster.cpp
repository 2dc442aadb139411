#include "source/audio_engine/system_plugins/audio_broadcaster.h"

#include "audio_types/audio_buffer_pool.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_engine/sample_blocks.h"

#include <algorithm>

TAudioQueueResult PlainInsertion(int32_t sampleRate, int32_t channelCount, int32_t& inputChannels,
                                 int32_t& outputChannels, int32_t& outputSampleRate)
{
    outputSampleRate = sampleRate;
    inputChannels = channelCount;
    outputChannels = channelCount;
    return 0;
}

TAudioBroadcasterPlugin::TAudioBroadcasterPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner)
    : ASinkPlugin(descriptor, owner)
{
    if (owner)
        owner->sessionKey(m_sessionKey);
    if (TAudioEngine* engine = AudioEngine())
        m_pool = &engine->realTimeBufferPool();
}

TAudioQueueResult TAudioBroadcasterPlugin::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount,
                                                            TSpeakerMap::Ptr&)
{
    return PlainInsertion(sampleRate, channelCount, m_inputChannels, m_outputChannels, m_outputSampleRate);
}

TAudioQueueResult TAudioBroadcasterPlugin::ap_process(TAudioQueueBlock& block)
{
    block.monitorFlags[2] = 1;
    IAudioQueue* queue = owner();
    if (m_pool == nullptr || queue == nullptr)
        return 0;
    const int32_t total = block.blockFrames;
    const int32_t capacity = std::max(m_pool->framesPerBlock(), 1);
    for (int32_t published = 0; published < total;) {
        TRetainPtr<TAudioBufferRecord> buffer = m_pool->takeBuffer(m_inputChannels);
        if (!buffer)
            break;
        const int32_t chunk = std::min(capacity, total - published);
        CopyChannelSamplesDouble(m_inputChannels, block.inputChannels, published, chunk,
                                 buffer->buffer.channelPointers(), 0);
        buffer->filledFrames = chunk;
        buffer->position = 0;
        // A full event queue loses the buffer: its reference goes back to the pool.
        queue->pushSpontaneousAudioBlock(TEventSpontaneousAudioBlock{std::move(buffer), m_sessionKey});
        published += chunk;
    }
    return 0;
}

TAudioQueueResult TAudioBroadcasterPlugin::ap_afterProcessingPass(bool, bool)
{
    if (TAudioEngine* engine = AudioEngine())
        engine->renewPlaySession();
    return 0;
}

void TAudioBroadcasterPlugin::ap_queueLoopEnded()
{
    if (IAudioQueue* queue = owner())
        queue->pushDeleteSpontaneousPipeline(m_sessionKey);
}
