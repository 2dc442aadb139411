#pragma once

// Waitable tasks: one function run on an executor, with a shared wait state
// through which the caller waits for the end, polls it, cancels, pauses and
// resumes the work, and is told when it ends. The state outlives both the
// task and the caller's interest, so either may drop it first.
//
// Status bits: 1 finished, 2 started, 4 cancelled, 8 paused. A new state
// holds 5, so a state that was never started reads as ended. The first
// finish wins: a later cancel cannot turn a success into a cancellation,
// nor the other way round. Cancelling does not interrupt the function; it
// polls isCancelled(), and waitWhilePaused() while paused.
//
// A function that throws finishes its state as cancelled; wait() then
// passes the exception on.

#include "foundation/tasks/task.h"
#include "source/shared/retain_ptr.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class AExecutor;
class TTaskContextCallback;
class TTaskWaitGroup;

class alignas(64) TTaskWaitState
{
public:
    enum : uint32_t { Finished = 1, Started = 2, Cancelled = 4, Paused = 8 };

    TTaskWaitState();
    ~TTaskWaitState();
    TTaskWaitState(const TTaskWaitState&) = delete;
    TTaskWaitState& operator=(const TTaskWaitState&) = delete;

    void retain() noexcept { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    static void release(TTaskWaitState* state) noexcept;
    int32_t referenceCount() const noexcept { return m_refCount.load(std::memory_order_acquire); }

private:
    friend class AlignedRecordHandle;
    friend class TTaskWaitGroup;

    // Built on the first pause; the paused function waits on it.
    struct TPauseGate
    {
        std::mutex mutex;
        std::condition_variable condition;
    };

    void wakePaused();

    std::atomic<int32_t> m_refCount{0};
    std::condition_variable m_condition;
    std::mutex m_mutex;
    std::atomic<uint32_t> m_status{Finished | Cancelled}; // changed under m_mutex
    const int64_t m_id;
    TRetainPtr<TTaskContextCallback> m_listener;
    std::function<void()> m_completion;
    std::atomic<TPauseGate*> m_gate{nullptr}; // owned
    TRetainPtr<TTaskWaitGroup> m_group; // until the state has told it
    std::exception_ptr m_failure;
};

// A counted reference to a wait state; a default handle refers to none.
class AlignedRecordHandle
{
public:
    AlignedRecordHandle() = default;
    // A new state: status 5, a new id.
    static AlignedRecordHandle create();

    bool isNull() const { return !m_state; }
    TTaskWaitState* state() const { return m_state.get(); }
    int64_t id() const;
    uint32_t status() const;

    // Blocks until the state has finished; then passes on the exception of a
    // function that failed.
    void wait() const;
    bool isFinished() const { return status() & TTaskWaitState::Finished; }
    bool isCancelled() const { return status() & TTaskWaitState::Cancelled; }
    bool isPaused() const { return status() & TTaskWaitState::Paused; }
    // The exception of a failed function, or null.
    std::exception_ptr failure() const;

    // Finishing: only the first of these changes the state and tells the
    // listener, the group and the completion, on the calling thread.
    void cancel() const { finish(true); }
    void complete() const { finish(false); }
    // Keeps the exception for wait() and finishes as cancelled.
    void fail(std::exception_ptr failure) const;

    // Pausing a finished or cancelled state does nothing; resuming a state
    // that was never paused does nothing.
    void setPaused(bool paused) const;
    // For the running function: returns at once unless paused; otherwise
    // blocks until resumed or finished.
    void waitWhilePaused() const;

    // Started: clears finished, cancelled and paused.
    void markStarted() const;
    // Before the state is started: who is told of the end. The listener gets
    // (the id as data pointer, success = not cancelled).
    void setListener(TRetainPtr<TTaskContextCallback> listener) const;
    void setCompletion(std::function<void()> completion) const;

private:
    friend class TTaskWaitGroup;

    void finish(bool cancelled) const;
    // Under the state's lock: joins the group unless already finished.
    bool attachGroup(TTaskWaitGroup* group) const;

    TRetainPtr<TTaskWaitState> m_state;
};

class AWaitableTask : public ATask
{
public:
    AWaitableTask();
    ~AWaitableTask() override;

    // Completes the state (not cancelled, unless it failed) and deletes the task.
    ATask* done() override;

    const AlignedRecordHandle& handle() const { return m_handle; }

private:
    AlignedRecordHandle m_handle;
};

class TAWaitableFunction final : public AWaitableTask
{
public:
    explicit TAWaitableFunction(std::function<void()> function)
        : m_function(std::move(function))
    {
    }
    // An exception (an empty function's included) fails the state.
    void run() override;

private:
    std::function<void()> m_function;
};

// Starts function on the executor and returns the caller's handle. A null
// executor raises std::invalid_argument and starts nothing.
AlignedRecordHandle RunWaitable(AExecutor* executor, std::function<void()> function, uint8_t priorityClass);
