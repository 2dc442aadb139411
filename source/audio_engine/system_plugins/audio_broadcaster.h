#pragma once

// TAudioBroadcasterPlugin: the sink of a queue whose audio other pipelines
// take up. It republishes every block as spontaneous audio of its queue,
// cut into pooled buffers; the playback queue mixes them into its output.

#include "source/audio_engine/ae_abstract_plugin.h"

#include <cstdint>

class TAudioBufferPool;

class TAudioBroadcasterPlugin final : public ASinkPlugin
{
public:
    TAudioBroadcasterPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner);

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    // Publishes the block; answers 0. real-time: no locks; pooled buffers only
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    // A new play session begins with every pass.
    TAudioQueueResult ap_afterProcessingPass(bool lastPass, bool failed) override;
    void ap_queueLoopEnded() override;
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

    int64_t sessionKey() const noexcept { return m_sessionKey; }

private:
    int64_t m_sessionKey = 0;
    TAudioBufferPool* m_pool = nullptr;
};

// The plain insertion of the simple sinks: the offered rate and channel
// count, the speaker map as offered.
TAudioQueueResult PlainInsertion(int32_t sampleRate, int32_t channelCount, int32_t& inputChannels,
                                 int32_t& outputChannels, int32_t& outputSampleRate);
