#pragma once

// What the engine asks of the audio device layer, which sits above it: the
// device layer installs its implementation at start-up. Without one the
// engine runs as if no device existed (rendering still works): no device
// block size, no live streaming, and every notification goes nowhere.

#include "audio_types/speaker_map.h"

#include <array>
#include <cstdint>
#include <functional>

class IPlaybackDocument;
class TAny;
class TAudioQueueContext;
class TReadMapSystem;
class TSamplePattern;

// What the device layer keeps of its output stream, copied whole under its
// statistics mutex. An invalid snapshot holds -1 in the three int64 values
// and 0 in the others.
struct TStreamingSnapshot
{
    int64_t externalPosition = -1;
    int64_t deviceTime = -1; // nanoseconds of stream time at the last delivered block
    int64_t third = -1;
    uint8_t playSession = 0;
    uint8_t running = 0;
};

// The four bytes that describe a delivered block to the device layer: the
// play session, the stream state code, position valid, the meter selector.
using TStreamState = std::array<uint8_t, 4>;

class IAudioDeviceHooks
{
public:
    virtual ~IAudioDeviceHooks() = default;

    // Frames per device block; 0 without a device.
    virtual int32_t deviceBlockSize() const { return 0; }
    virtual int32_t deviceSampleRate() const { return 0; }
    // 2 while the device streams live input.
    virtual int32_t streamingMode() const { return 0; }
    // The stored setting "MSPlay": the master section plays while the
    // playback switch is unset.
    virtual bool masterSectionPlaySetting() const { return true; }

    // real-time: never blocks. Drops the event when the processing side takes none.
    virtual void postToProcessingSide(TAny&& event);
    virtual void postFadeOutRequest() {}
    // A real-time queue thread prepares the device's per-thread pools and the
    // patch bay's stream buffer pool for itself when its loop begins.
    virtual void prepareThreadObjectPools() {}
    virtual void prepareStreamBufferPool() {}
    virtual void buildPortIndexCache() {}
    // real-time: the device-side position cache of a restarting stream.
    virtual void resetPlayPositionCache() {}
    virtual void setCreatorDriven(bool /*creatorDriven*/) {}
    virtual void processingPassPrepared() {}
    // Main thread: restart streaming after a sample-rate change request.
    virtual void restartPlayback(const TAudioQueueContext& /*context*/) {}
    virtual void ensureLiveStreaming(const TAudioQueueContext& /*context*/) {}

    // The device mediator, main thread.
    // signalPlayStopCommand: every play and stop command emits it before it acts.
    virtual void emitPlayStopCommand() {}
    // The device runs with the playback queue in media streaming (or a
    // playback the device layer tracks for another player has not ended).
    virtual bool isPlaying() const { return false; }
    // The montage whose tracks are being recorded, or null.
    virtual IPlaybackDocument* montageBeingRecorded() const { return nullptr; }
    // Starts or restarts the playback queue for the context; the callback
    // hears whether it started. Without a device nothing starts.
    virtual void triggerPlayback(const TAudioQueueContext& context, int32_t streamingSource,
                                 std::function<void(bool)> onTriggered);
    // The device-less mode's read map of the playback.
    virtual void setCurrentReadMapSystem(const TReadMapSystem& /*system*/) {}
    virtual void notifyPlayedDocument(int64_t /*documentId*/) {}
    virtual bool hasRecordingTracks(int64_t /*documentId*/) const { return false; }
    virtual bool isPlayingObjectKey(int64_t /*key*/) const { return false; }
    virtual void setLastPlaybackStartTime(int64_t /*nanoseconds*/) {}
    // Any thread: a copy taken under the device layer's statistics mutex.
    virtual TStreamingSnapshot streamingSnapshot() const { return {}; }

    // The playback output.
    // Main thread: the main playback bus offers the pattern's channels (the
    // user may be asked to choose); false when refused.
    virtual bool acceptPlaybackPattern(const TSamplePattern& /*pattern*/) { return true; }
    // The main playback bus lists the mono speaker.
    virtual bool mainPlaybackBusHasMono() const { return false; }
    // The rate the device runs at; 0 without a device.
    virtual int32_t activeSampleRate() const { return 0; }
    // Buffer count times block size.
    virtual int32_t deviceOutputLatency() const { return 0; }
    virtual void resetPlayPositions() {}
    // real-time: the play-position bookkeeping of the device callback.
    virtual void dropPlayPositionsBefore(int64_t /*position*/) {}
    virtual void trimPlayPositions() {}
    // real-time: the per-block timing and accounting of delivered blocks.
    virtual void startBlockTiming() {}
    virtual void accountDeliveredBlock(int64_t /*position*/, int32_t /*frames*/, const TStreamState& /*state*/) {}
    // real-time: nanoseconds the playback queue waited for a free device
    // buffer since the last call.
    virtual int64_t takeStallTime() { return 0; }
    // real-time: hands a block to the patch bay's output by id; an id
    // without output drops it (false).
    virtual bool routeBlock(int32_t /*outputId*/, uint8_t /*session*/, double* const* /*channels*/,
                            const TSpeakerMap::Ptr& /*speakers*/, int32_t /*offset*/, int32_t /*frames*/,
                            uint8_t /*positionValid*/, int64_t /*position*/)
    {
        return false;
    }
    // real-time: when the patch bay's return stream is active it writes its
    // result into the channels and answers true; false otherwise.
    virtual bool readReturnStream(double* const* /*channels*/, const TSpeakerMap::Ptr& /*speakers*/,
                                  int32_t /*offset*/, int32_t /*frames*/, uint8_t /*positionValid*/,
                                  int64_t /*position*/)
    {
        return false;
    }
};

// Null restores the default (no device). Written at start-up.
void InstallAudioDeviceHooks(IAudioDeviceHooks* hooks);
IAudioDeviceHooks& AudioDeviceHooks();

// Frames per processing block of a queue with that options word: the device
// block size for a real-time queue (option 0), 4096 otherwise; never above
// 4096, and 4096 while no device reports a size.
int32_t QueueBlockSize(uint64_t contextOptions);
