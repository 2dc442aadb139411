#pragma once

// The events that travel to queue threads on their event queues, as TAny
// values. Each payload fits the TAny's inline room, so posting an event
// never allocates.

#include "audio_types/audio_buffer_pool.h"
#include "foundation/containers/any.h"
#include "source/audio_engine/events/spsc_bounded_queue.h"
#include "source/shared/retain_ptr.h"

#include <cstdint>
#include <memory>

class TReadMapSystem;

using TEventQueue = LockFree::TSpScBoundedQueue<TAny>;
using TEventQueuePtr = std::shared_ptr<TEventQueue>;

struct TEventRegisterEventQueue
{
    int64_t key = 0;
    TEventQueuePtr queue;
};

struct TEventUnregisterEventQueue
{
    int64_t key = 0;
};

struct TEventUpdateReadMapSystem
{
    std::shared_ptr<TReadMapSystem> readMap;
};

struct TEventNewPlaySession
{
    uint8_t session = 0;
};

struct TEventUpdateMutedChannelMask
{
    int64_t mask = 0;
    int32_t word = 0;
};

struct TEventStopPosition
{
    int64_t position = 0;
};

// The time information handed to hosted plug-ins.
struct TVstTimeMetrics
{
    double tempo = 120.0;
    int32_t timeSignatureNumerator = 4;
    int32_t timeSignatureDenominator = 4;
    int64_t frameRate = 25;
};

struct TEventSpontaneousAudioBlock
{
    TRetainPtr<TAudioBufferRecord> block;
    int64_t pipelineId = 0;
};

struct TEventDeleteSpontaneousPipeline
{
    int64_t pipelineId = 0;
};

// To the device layer's processing side: the output may run dry while a
// controller holds the queue (true), or no longer (false).
struct TEventDropOutPotential
{
    bool potential = false;
};

// Events that carry no data: a 64-bit value compared by value.
namespace EventId {

struct BuildPortIndexCache_tag
{
    int64_t value = 0;
};
struct CancelProcessing_tag
{
    int64_t value = 0;
};
struct CondemnThread_tag
{
    int64_t value = 0;
};
struct FinishProcessingWithSuccess_tag
{
    int64_t value = 0;
};
struct PrepareThreadObjectPool_tag
{
    int64_t value = 0;
};

} // namespace EventId

static_assert(TAny::isInline<TEventRegisterEventQueue>());
static_assert(TAny::isInline<TVstTimeMetrics>());
static_assert(TAny::isInline<TEventSpontaneousAudioBlock>());
