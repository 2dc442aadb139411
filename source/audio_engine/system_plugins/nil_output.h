#pragma once

// TNilOutputPlugin: the sink of a rendering queue whose audio goes nowhere;
// it only reports the end of the job when it goes. Also the base of the
// montage loudness meta-normaliser's output.

#include "source/audio_engine/ae_abstract_plugin.h"

#include <memory>

class TMessOnEndOfBackgroundQueue;
class TRenderingOpcodePack;

class TNilOutputPlugin : public ASinkPlugin
{
public:
    // Stores itself in the job's element slot.
    TNilOutputPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, TRenderingOpcodePack* job);
    // Queues the end of the job for the main thread.
    ~TNilOutputPlugin() override;

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    // real-time: no locks, no allocation
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

protected:
    TRenderingOpcodePack* m_job;
    std::unique_ptr<TMessOnEndOfBackgroundQueue> m_endMessage;
};
