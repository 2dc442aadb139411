#pragma once

// A device layer for the engine's tests: block size, rate and streaming mode
// chosen by the test; fade-out requests, restarts and events to the
// processing side counted; documents that record or play by key; and
// delivered blocks kept in room made up front, so that the playback output
// can be checked under the real-time check.

#include "foundation/containers/any.h"
#include "source/audio_engine/audio_queue_context.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_engine/hooks/device_hooks.h"

#include <atomic>
#include <cstdint>
#include <vector>

class TFakeDevice final : public IAudioDeviceHooks
{
public:
    struct TRoutedBlock
    {
        int32_t outputId = 0;
        uint8_t session = 0;
        int32_t offset = 0;
        int32_t frames = 0;
        uint8_t positionValid = 0;
        int64_t position = 0;
        double firstSample = 0.0;
    };

    explicit TFakeDevice(int32_t blockSize = 64, int32_t sampleRate = 48000, int32_t room = 4096)
        : blockSize(blockSize)
        , sampleRate(sampleRate)
        , routed(std::size_t(room))
    {
        InstallAudioDeviceHooks(this);
    }
    ~TFakeDevice() override { InstallAudioDeviceHooks(nullptr); }

    int32_t deviceBlockSize() const override { return blockSize; }
    int32_t deviceSampleRate() const override { return sampleRate; }
    int32_t streamingMode() const override { return liveCapable ? 2 : 0; }
    bool masterSectionPlaySetting() const override { return true; }
    void postToProcessingSide(TAny&& event) override
    {
        if (const auto* session = event.get<TEventNewPlaySession>()) {
            ++sessionsPosted;
            lastSession = session->session;
        }
    }
    void postFadeOutRequest() override { ++fadeOuts; }
    void restartPlayback(const TAudioQueueContext&) override { ++restarts; }
    void ensureLiveStreaming(const TAudioQueueContext&) override { ++liveRestarts; }
    bool hasRecordingTracks(int64_t documentId) const override
    {
        return recordingDocument != 0 && documentId == recordingDocument;
    }
    bool isPlayingObjectKey(int64_t key) const override { return key == playingKey; }
    void emitPlayStopCommand() override { ++playStopCommands; }
    bool isPlaying() const override { return playing; }
    void triggerPlayback(const TAudioQueueContext& context, int32_t, std::function<void(bool)> onTriggered) override
    {
        ++triggers;
        lastTrigger = context;
        if (onTriggered)
            onTriggered(false);
    }
    bool acceptPlaybackPattern(const TSamplePattern&) override { return acceptsPattern; }
    bool mainPlaybackBusHasMono() const override { return busHasMono; }
    int32_t activeSampleRate() const override { return activeRate; }
    int32_t deviceOutputLatency() const override { return outputLatency; }
    void resetPlayPositions() override { ++positionResets; }
    int64_t takeStallTime() override { return 0; }
    TStreamingSnapshot streamingSnapshot() const override { return snapshot; }
    bool routeBlock(int32_t outputId, uint8_t session, double* const* channels, const TSpeakerMap::Ptr&,
                    int32_t offset, int32_t frames, uint8_t positionValid, int64_t position) override
    {
        const int32_t slot = routedCount.load();
        if (slot >= int32_t(routed.size()))
            return false;
        routed[std::size_t(slot)] = TRoutedBlock{outputId, session, offset, frames, positionValid, position,
                                                  channels && frames > 0 ? channels[0][offset] : 0.0};
        routedCount.store(slot + 1);
        return true;
    }

    int32_t blockSize;
    int32_t sampleRate;
    int32_t activeRate = 48000;
    int32_t outputLatency = 0;
    bool liveCapable = false;
    bool playing = false;
    bool acceptsPattern = true;
    bool busHasMono = false;
    int64_t recordingDocument = 0;
    int64_t playingKey = 0;
    TStreamingSnapshot snapshot;
    std::atomic<int> fadeOuts{0};
    std::atomic<int> restarts{0};
    std::atomic<int> liveRestarts{0};
    std::atomic<int> sessionsPosted{0};
    std::atomic<int> positionResets{0};
    std::atomic<int> playStopCommands{0};
    std::atomic<int> triggers{0};
    TAudioQueueContext lastTrigger;
    std::atomic<uint8_t> lastSession{0};
    std::vector<TRoutedBlock> routed;
    std::atomic<int32_t> routedCount{0};
};
