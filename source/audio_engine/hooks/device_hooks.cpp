#include "source/audio_engine/hooks/device_hooks.h"

#include "foundation/containers/any.h"

#include <algorithm>
#include <atomic>

namespace {

IAudioDeviceHooks& NoDevice()
{
    static IAudioDeviceHooks hooks;
    return hooks;
}

std::atomic<IAudioDeviceHooks*> installedDeviceHooks{nullptr};

constexpr int32_t kLargestQueueBlock = 4096;

} // namespace

void IAudioDeviceHooks::postToProcessingSide(TAny&& event)
{
    TAny dropped(std::move(event));
}

void IAudioDeviceHooks::triggerPlayback(const TAudioQueueContext&, int32_t, std::function<void(bool)> onTriggered)
{
    if (onTriggered)
        onTriggered(false);
}

void InstallAudioDeviceHooks(IAudioDeviceHooks* hooks)
{
    installedDeviceHooks.store(hooks, std::memory_order_release);
}

IAudioDeviceHooks& AudioDeviceHooks()
{
    IAudioDeviceHooks* hooks = installedDeviceHooks.load(std::memory_order_acquire);
    return hooks ? *hooks : NoDevice();
}

int32_t QueueBlockSize(uint64_t contextOptions)
{
    if ((contextOptions & 0xFF) == 0)
        return kLargestQueueBlock;
    const int32_t device = AudioDeviceHooks().deviceBlockSize();
    if (device <= 0)
        return kLargestQueueBlock;
    return std::min(device, kLargestQueueBlock);
}
