#pragma once

// Hand-offs between two parties (a reader and a writer thread) that share a
// synchronizer and a recursive mutex and may leave in either order: the last
// one to leave frees both.

#include "foundation/threads/thread_event.h"

#include <atomic>
#include <cstdint>

class QRecursiveMutex;

class TThreadSynchronizer
{
public:
    TThreadSynchronizer() = default;
    TThreadSynchronizer(const TThreadSynchronizer&) = delete;
    TThreadSynchronizer& operator=(const TThreadSynchronizer&) = delete;
    virtual ~TThreadSynchronizer() = default;

    // Written only under the shared mutex, by ReleaseSynchronizer.
    int32_t sideAGone = 0;
    int32_t sideBGone = 0;
};

// Each party calls this once when it leaves, with its side (0, or any other
// value for the second party) and value 1. Under the mutex it records the
// departure; when the other side has already gone it deletes the
// synchronizer, and after unlocking the mutex too. Returns whether this call
// freed both.
bool ReleaseSynchronizer(TThreadSynchronizer* synchronizer, int side, int value, QRecursiveMutex* mutex);

// The ring buffer between a producer and a consumer: three manual-reset
// events (each on its own cache line) and a stop or finish state that wakes
// both parties.
class alignas(64) TReadWriteSynchronizer : public TThreadSynchronizer
{
public:
    static constexpr int32_t kStopped = 0x1;
    static constexpr int32_t kFinished = 0x2;

    // Sets spaceFree and dataReady, so that neither party stays blocked.
    void wakeAll();
    // The reading side gives up: stopped, not finished; wakes both.
    void stop();
    // The writing side is done: finished, not stopped; wakes both.
    void finish();

    bool isStopped() const { return state.load() & kStopped; }
    bool isFinished() const { return state.load() & kFinished; }

    TThreadEvent spaceFree{true, false, false};
    TThreadEvent dataReady{false, false, false};
    TThreadEvent empty{true, false, false};
    std::atomic<int32_t> state{0};
};
