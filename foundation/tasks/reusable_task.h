#pragma once

// Reusable tasks: created once, handed to an executor again and again, and
// given back to their pool by done() after each run. The pool owns the tasks
// on its free list; a task that is out belongs to whoever runs it until it
// comes back. The pool's owner calls stop() and waitAllReturned() before it
// deletes the pool, which deletes the tasks.

#include "foundation/tasks/task.h"
#include "source/shared/flex_vector.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class TReusableTaskPool;

class AReusableTask : public ATask
{
public:
    explicit AReusableTask(TReusableTaskPool* owner)
        : m_owner(owner)
    {
    }
    // Back to the owner's free list.
    ATask* done() override;

    TReusableTaskPool* owner() const { return m_owner; }

private:
    TReusableTaskPool* const m_owner;
};

// Called by take() with the pool's lock held each time it has to wait; it
// must not call back into the pool.
struct TReusableTaskWaitHook
{
    void (*function)(void* userData) = nullptr;
    void* userData = nullptr;
};

class TReusableTaskPool
{
public:
    TReusableTaskPool() = default;
    // Deletes the tasks on the free list.
    ~TReusableTaskPool();
    TReusableTaskPool(const TReusableTaskPool&) = delete;
    TReusableTaskPool& operator=(const TReusableTaskPool&) = delete;

    // A new task, on the free list; the pool owns it.
    void add(AReusableTask* task);
    // Counts a task made outside the pool that is out now and comes back
    // through done().
    void registerTask();
    // What AReusableTask::done calls; wakes one taker when the list was empty.
    void giveBack(AReusableTask* task);

    // The most recently returned task, or null: when the list is empty, and
    // also when another thread holds the pool's lock. Never blocks.
    AReusableTask* tryTake();
    // The most recently returned task; blocks while none is free. Null once
    // the pool is stopping, even with tasks free. Serves one taking thread
    // at a time.
    AReusableTask* take(TReusableTaskWaitHook hook = {});
    // take() returns null from now on; wakes one waiting taker.
    void stop();
    // Returns when every task of the pool is on the free list again.
    void waitAllReturned();

    bool isStopping() const { return m_stopping.load(std::memory_order_acquire); }
    // Times a taker found the list empty and had to wait.
    int64_t waits();
    int64_t total();
    int64_t freeCount();

private:
    TFlexVector<AReusableTask*> m_free; // a stack: last in, first out
    std::condition_variable m_condition;
    std::mutex m_mutex; // guards m_free, m_waits, m_total
    std::atomic<bool> m_stopping{false};
    int64_t m_waits = 0;
    int64_t m_total = 0;
};
