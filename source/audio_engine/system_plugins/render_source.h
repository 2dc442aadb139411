#pragma once

// TSourcePluginToRenderAudioObject ("Sys: Audio Object To Render Source"):
// the first element of every rendering queue. Each pass it has the rendering
// subsystem make a streamer for the job, reads the job's material through
// it, drops the frames the streamer asks to skip, emits the streamer's
// leading silence, counts the job's progress, stops once the job is
// cancelled and, at the end of the material, pushes silence through the
// chain until the latency the queue keeps is flushed. For crossfaded edges
// it keeps the first and the last L frames it produced.
//
// Threads: the rendering queue thread; the controller's cancel flag and
// pause gate are changed by the main thread.

#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/audio_input_streamer.h"
#include "source/audio_engine/sample_ring.h"
#include "source/audio_engine/frequency_mask_settings.h"
#include "source/shared/inline_array.h"

#include <cstdint>
#include <memory>

class TRenderingOpcodePack;

inline constexpr const char* kRenderSourceName = "Sys: Audio Object To Render Source";

class TSourcePluginToRenderAudioObject final : public ASourcePlugin, public TSpectrumInputHelper
{
public:
    static constexpr int32_t kFlushFrames = 4096;

    // Links itself into the job's element slot.
    TSourcePluginToRenderAudioObject(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner,
                                     TRenderingOpcodePack* job);
    ~TSourcePluginToRenderAudioObject() override;

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext& context) override;
    // real-time: no allocation; waits at the job's pause gate while paused
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    TAudioQueueResult ap_finalizeProcessingPass(const TPassOutput* output) override;
    TAudioQueueResult ap_finalizeSourcePass() override;
    TAudioQueueResult ap_afterProcessingPass(bool lastPass, bool failed) override;
    int32_t ap_getSourceLead() override;
    bool ap_getSourceState() override;
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

    // The copies of the edges: the first L frames (linear, write position =
    // frames kept) and the last L frames (a ring).
    const TSampleRing& headRing() const noexcept { return m_head; }
    const TSampleRing& tailRing() const noexcept { return m_tail; }
    int32_t edgeLength() const noexcept { return m_edgeLength; }
    int32_t passCount() const noexcept { return m_passCount; }
    int64_t produced() const noexcept { return m_produced; }
    int32_t skip() const noexcept { return m_skip; }
    AAudioInputStreamer<double>* streamer() const noexcept { return m_streamer.get(); }
    TRenderingOpcodePack* job() const noexcept { return m_job; }

private:
    TSampleRing m_head;
    TSampleRing m_tail;
    TSampleBuffer<double> m_work;
    TSpeakerMap::Ptr m_setupMap;
    int32_t m_sourceLayoutCode = -1;
    TInlineArray<uint8_t, 64> m_routing;
    int32_t m_edgeLength = 0;
    std::shared_ptr<AAudioInputStreamer<double>> m_streamer;
    TRenderingOpcodePack* m_job;
    int32_t m_passCount = 0;
    int64_t m_produced = 0;
    int32_t m_skip = 0;
    uint8_t m_registered = 0;
};

// The render source of a job (its element slot), or null.
TSourcePluginToRenderAudioObject* RenderSourceOfJob(const TRenderingOpcodePack* job);
