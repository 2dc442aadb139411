#pragma once

// The events between the main thread, the queue threads and the device's
// real-time callback that the device layer defines. They travel in TAny
// values through the processor's bounded lock-free queues. The play-session
// and drop-out events are the engine's (source/audio_engine/events).

#include "source/audio_io/streaming/stamped_container.h"

#include <cstdint>
#include <memory>
#include <vector>

// A pair of device ports of a buffer translation map.
struct TBufferTransEntry
{
    uint16_t first = 0;
    uint16_t second = 0;

    friend bool operator==(const TBufferTransEntry&, const TBufferTransEntry&) = default;
};
using TBufferTransMap = std::vector<TBufferTransEntry>;

// loopBack 0: the pairs are the direct-monitoring list (input, output);
// 1: the loop-back list (output, input).
struct TEventTolvexBufferTransMap
{
    TBufferTransMap map;
    int32_t loopBack = 0;
};

// Receives the captured input containers on the device thread, in order.
// real-time: the receiver neither locks nor allocates.
class ILiveInputSink
{
public:
    virtual ~ILiveInputSink() = default;
    virtual void receiveInput(TStampedContainer&& container) = 0;
};

struct TEventRegisterLiveInputSink
{
    std::shared_ptr<ILiveInputSink> sink;
};
struct TEventUnregisterLiveInputSink
{
    std::shared_ptr<ILiveInputSink> sink;
};

namespace EventId {

// Asks the device thread for the fade-out of the playing session.
struct FadeOutTransition_tag
{
    int64_t value = 0;
};
// From the device thread: the device must be stopped (its block size changed).
struct EmergencyStopEvent_tag
{
    int64_t value = 0;
};

} // namespace EventId
