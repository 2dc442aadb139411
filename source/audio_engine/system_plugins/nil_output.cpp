#include "source/audio_engine/system_plugins/nil_output.h"

#include "source/audio_engine/audio_queue_block.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/system_plugins/audio_broadcaster.h"
#include "source/audio_engine/system_plugins/background_queue_messages.h"
#include "source/audio_engine/system_plugins/rendering_job.h"

TNilOutputPlugin::TNilOutputPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner,
                                   TRenderingOpcodePack* job)
    : ASinkPlugin(descriptor, owner)
    , m_job(job)
    , m_endMessage(std::make_unique<TMessOnEndOfBackgroundQueue>())
{
    if (m_job)
        m_job->elementSlot = this;
}

TNilOutputPlugin::~TNilOutputPlugin()
{
    const bool success = RenderingJobSucceeds(m_job);
    TMessOnEndOfBackgroundQueue* message = m_endMessage.release();
    if (m_job) {
        message->files.append(m_job->outputName);
        message->controller = std::move(m_job->taskController);
        m_job->elementSlot = nullptr;
    }
    notifyOwner(int32_t(EOwnerCode::GiveSharedRecord), &message->result);
    message->job = m_job;
    message->success = success;
    // Always queued, even on the main thread: the job ends after the queue's clean-up.
    QueueMainThreadTaskMessage(message, 0);
}

TAudioQueueResult TNilOutputPlugin::ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr&)
{
    return PlainInsertion(sampleRate, channelCount, m_inputChannels, m_outputChannels, m_outputSampleRate);
}

TAudioQueueResult TNilOutputPlugin::ap_process(TAudioQueueBlock& block)
{
    return block.blockFrames;
}
