#pragma once

// What the engine asks of the audio device layer, which sits above it: the
// device layer installs its implementation at start-up. Without one the
// engine runs as if no device existed (rendering still works): no device
// block size, no live streaming, and every notification goes nowhere.

#include <cstdint>

class TAny;
class TAudioQueueContext;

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
};

// Null restores the default (no device). Written at start-up.
void InstallAudioDeviceHooks(IAudioDeviceHooks* hooks);
IAudioDeviceHooks& AudioDeviceHooks();

// Frames per processing block of a queue with that options word: the device
// block size for a real-time queue (option 0), 4096 otherwise; never above
// 4096, and 4096 while no device reports a size.
int32_t QueueBlockSize(uint64_t contextOptions);
