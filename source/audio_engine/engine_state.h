#pragma once

// Process-wide state of the audio engine that the queue threads read and
// change: whether the playback queue streams, how many queues hold a live
// source, the pending playback start, and the playback queue that other
// queues feed with spontaneous audio. Main thread unless said otherwise.

#include <atomic>
#include <cstdint>

class TAudioQueueThread;

struct TAudioEngineState
{
    std::atomic<bool> playing{false};
    std::atomic<int32_t> liveSourceQueues{0};
    std::atomic<int64_t> pendingStart{0};
    // Any thread may read it.
    std::atomic<TAudioQueueThread*> playbackQueue{nullptr};
};

TAudioEngineState& AudioEngineState();
