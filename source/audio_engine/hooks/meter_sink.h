#pragma once

// Where metered queue elements send their blocks: the meter processing
// thread and the meter manager, which live in the meters above the engine.
// The meters install their sink at start-up. Without one no block leaves
// the queue.

#include "audio_types/audio_buffer_pool.h"
#include "source/audio_engine/level_history.h"
#include "source/shared/retain_ptr.h"

#include <cstdint>

class TSamplePattern;

// One piece of a tapped block, copied into a pooled buffer: on the meter
// thread it appends the peaks of its channels to the level history.
struct TMeterLevelTask
{
    // Meter thread.
    void run();

    TRetainPtr<TLevelHistory> history;
    TRetainPtr<TAudioBufferRecord> buffer;
    int32_t frames = 0;
    int32_t channels = 0;
    TLevelTimeStamp stamp;
};

class IMeterSink
{
public:
    virtual ~IMeterSink() = default;

    // real-time: must neither block nor allocate. Runs the task later on the
    // meter processing thread; false when it was refused (the task is dropped).
    virtual bool postLevelTask(TMeterLevelTask&& task) = 0;
    // real-time: the meter manager takes the block only in its playback metering mode.
    virtual void meterPlaybackBlock(const double* const* channels, int32_t frames, const TSamplePattern& pattern,
                                    const TLevelTimeStamp& stamp) = 0;
    // Drops the tasks still waiting on the meter thread.
    virtual void dropWaitingTasks() = 0;
    // Clears the meters' running analysis of the playback (a relocation).
    virtual void resetPlaybackMeters() {}
};

// Null removes the sink. Written at start-up.
void InstallMeterSink(IMeterSink* sink);
// Null when none is installed.
IMeterSink* MeterSink();

// The engine's real-time buffer pool, which the meter taps copy into; null
// until the engine object installs it.
void InstallRealTimeBufferPool(TAudioBufferPool* pool);
TAudioBufferPool* RealTimeBufferPool();
