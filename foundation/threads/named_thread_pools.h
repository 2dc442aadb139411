#pragma once

// The process-wide thread pools: "ConcurrentTasksThreadPool" and
// "BackgroundTasksThreadPool" (a worker per physical core),
// "LongTasksThreadPool" (two fewer) and the "RealTime" pool (at most four
// workers). All are owned by the main thread, run at normal priority and
// are created and destroyed by the program's start-up and shut-down, on the
// main thread.

#include "foundation/threads/thread.h"

class TThreadPool;

// Creates the three named pools in that order, each with all its workers
// started before the next one is made. Does nothing when they exist.
void CreateNamedThreadPools();
// Deletes them (Concurrent, Background, Long; each finishes its queued
// tasks first) and clears the pointers.
void DestroyNamedThreadPools();

// Null before CreateNamedThreadPools and after DestroyNamedThreadPools.
TThreadPool* ConcurrentTasksThreadPool();
TThreadPool* BackgroundTasksThreadPool();
TThreadPool* LongTasksThreadPool();

// Wakes one worker of "ConcurrentTasksThreadPool" when none is busy and
// work is queued. Any thread; nothing without the pool.
void WakeConcurrentPool();

// Creates the "RealTime" pool once, with the smaller of the physical core
// count and 4 workers. Its workers call startHook as they begin and end
// (the audio engine sizes their per-thread buffers there). Does not wait
// for the workers: WaitRealTimeThreadPoolStarted does.
void CreateRealTimeThreadPool(TThreadStageHook startHook = {});
// Blocks until every worker of the "RealTime" pool has begun; returns at
// once without the pool.
void WaitRealTimeThreadPoolStarted();
void DestroyRealTimeThreadPool();
TThreadPool* RealTimeThreadPool();
