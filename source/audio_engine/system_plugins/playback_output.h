#pragma once

// TPlaybackOutputPlugin ("Sys: Playback Output"): the last element of the
// playback queue. It hands every block to output stream 1 of the patch bay,
// which the device's real-time callback drains. Before a pass it checks that
// the playback bus carries the output's channels and that the device runs
// at the queue's rate (otherwise it asks for a sample-rate change), keeps the
// play position in step with the chain's latency, and measures the load of
// the playback queue for the load display.
//
// Threads: the playback queue thread; the device layer's stall time and the
// position request are process-wide values read once per block.

#include "source/audio_engine/ae_abstract_plugin.h"

#include <atomic>
#include <cstdint>

class TPlaybackOutputPlugin final : public ASinkPlugin
{
public:
    TPlaybackOutputPlugin(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner);

    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr& speakerMap) override;
    TAudioQueueResult ap_prepareProcessingPass(const TAudioQueueContext& context) override;
    TAudioQueueResult ap_switchToMediaStreaming() override;
    // real-time: no locks, no allocation
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override;
    int32_t ap_getOutputLatency() override;
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

    int64_t deliveredFrames() const noexcept { return m_deliveredFrames; }
    int32_t latencySkip() const noexcept { return m_latencySkip; }

private:
    TAudioQueueResult prepareMediaStreaming(const TAudioQueueContext& context);
    // real-time: no locks, no allocation
    void measureLoad(int32_t frames);

    int64_t m_loadMark = 0;
    int64_t m_busyTime = 0;
    int32_t m_measuredFrames = 0;
    int32_t m_reportThreshold = 0;
    int64_t m_deliveredFrames = 0;
    int32_t m_latencySkip = 0;
    uint8_t m_latencyFetched = 0;
    int32_t m_previousStreamState = 0;
};

// The position up to which the device layer may forget its play positions:
// negative to trim them to their retained length, 0 to leave them. Set to -1
// when a stream starts.
std::atomic<int64_t>& PlaybackPositionRequest();
