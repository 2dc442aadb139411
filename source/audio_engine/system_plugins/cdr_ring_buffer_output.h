#pragma once

// TCdrRingBufferOutputPlugIn ("Sys: CDR Ring Buffer"): the last element of a
// rendering queue that writes an audio CD. It converts every block to 16-bit
// stereo CD samples and puts them into the CD writer's ring, waiting while
// the ring is full, stopping when the writer stops, and publishing the
// ring's fill for the progress display. Its destruction tells the writer
// whether the stream ended normally or was abandoned.
//
// Threads: the rendering queue thread, against the CD writer's thread; the
// two share the ring under its lock, which is never held while waiting.

#include "source/audio_engine/ae_abstract_plugin.h"
#include "source/audio_engine/hooks/cd_writer_ring.h"
#include "source/audio_engine/system_plugins/rendering_job.h"

#include <atomic>
#include <cstdint>

// The rendering job of CD writing.
class TCdrRingBufferOpcodePack : public TRenderingOpcodePack
{
public:
    TCdWriterRing* ring = nullptr;
    QRecursiveMutex* ringLock = nullptr;
    TCdWriterSignals* writerSignals = nullptr;
    std::atomic<float>* fillReport = nullptr;
    int32_t samplesPerFrame = 2;
    int32_t sampleFormat = 33029; // 16-bit signed integer samples
    int32_t framesPerSector = 588; // one sector of 2352 bytes
    int32_t requiredChannels = 0; // 0: any
};

class TCdrRingBufferOutputPlugIn final : public ASinkPlugin
{
public:
    static constexpr int32_t kWaitMs = 100;

    TCdrRingBufferOutputPlugIn(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner,
                               TCdrRingBufferOpcodePack* job);
    // Ends the stream on the element's side of the handshake; deletes the job.
    ~TCdrRingBufferOutputPlugIn() override;

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    // Waits at most 100 ms at a time for room; no allocation.
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

private:
    TCdrRingBufferOpcodePack* m_job;
};
