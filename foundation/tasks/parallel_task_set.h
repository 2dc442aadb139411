#pragma once

// TParallelTaskSet: the fork-join primitive. It collects joinable tasks,
// hands them to an executor (normally one of the named thread pools) and
// blocks the calling thread until every one of them has finished; the
// calling thread may run the first task itself meanwhile.
//
// A failing task never leaves the join pending: a task that throws still
// counts as done, run() waits for all the others and then passes the first
// exception on to its caller. Tasks built by addFunction catch their own
// exception for that; hand-written tasks report theirs with
// AJoinableTask::fail.

#include "foundation/tasks/executor.h"
#include "foundation/tasks/task.h"
#include "source/shared/inline_array.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

// What the waiting thread does while it waits: the callback is called each
// time interval ms pass without the set finishing (interval ≤ 0: again and
// again, without waiting). It runs with the join's lock held, so tasks that
// finish meanwhile wait for it to return.
struct TJoinWaitOptions
{
    std::function<void()> callback;
    int64_t interval = 0; // ms
};

class TTaskJoin
{
public:
    TTaskJoin() = default;
    TTaskJoin(const TTaskJoin&) = delete;
    TTaskJoin& operator=(const TTaskJoin&) = delete;

    // Any thread: one task of the run has finished.
    void taskDone();
    // Any thread, before taskDone: keeps the first exception of the run.
    void recordFailure(std::exception_ptr failure);

    void setRemaining(int32_t remaining);
    // Returns when every task of the run has finished. An exception from the
    // callback is kept until then and passed on.
    void wait(const TJoinWaitOptions* options);
    // The first recorded exception of the run, now cleared.
    std::exception_ptr takeFailure();
    int32_t remaining();

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    int32_t m_remaining = 0;
    std::exception_ptr m_failure;
};

class AJoinableTask : public ATask
{
public:
    // Tells the set's join; the task belongs to the set, not to whoever ran it.
    ATask* done() override;

protected:
    // For run(): the exception to pass on to the set's caller. The task still
    // calls done().
    void fail(std::exception_ptr failure);

private:
    friend class TParallelTaskSet;
    TTaskJoin* m_join = nullptr;
};

// The executor and the priority class that run() hands the tasks to.
struct TExecutorRef
{
    AExecutor* executor = nullptr;
    uint8_t priorityClass = kNormalTaskPriority;
};

class TParallelTaskSet
{
public:
    // ownsTasks: clear() deletes the tasks. clearAfterRun: run() and
    // runSequentially() clear when they end.
    TParallelTaskSet(bool ownsTasks, bool clearAfterRun);
    // clear(); never waits for tasks still running.
    ~TParallelTaskSet();
    TParallelTaskSet(const TParallelTaskSet&) = delete;
    TParallelTaskSet& operator=(const TParallelTaskSet&) = delete;

    // A task that calls a copy of callable. Only sets that own their tasks
    // delete it.
    template <typename Callable>
    void addFunction(Callable&& callable)
    {
        addTask(new TJoinableFunction<std::decay_t<Callable>>(std::forward<Callable>(callable)));
    }
    // A null task is ignored.
    void addTask(AJoinableTask* task);
    // Null outside 0 … count − 1.
    AJoinableTask* taskAt(int index) const;
    int count() const { return m_tasks.size(); }

    // Runs the first count tasks (all when negative or more than there are)
    // in parallel and returns when all have finished; with runFirstHere the
    // calling thread runs the first one. Nothing to run: returns at once and
    // does not clear. Rethrows the first exception of a task or the callback
    // after all tasks have finished. Tasks to hand over without an executor
    // raise std::invalid_argument before any runs. Owning thread only.
    void run(TExecutorRef executor, int count = -1, bool runFirstHere = false,
             const TJoinWaitOptions* options = nullptr);
    // Every task on the calling thread, in order; done() is not called.
    void runSequentially();
    void clear();

private:
    template <typename Callable>
    class TJoinableFunction final : public AJoinableTask
    {
    public:
        explicit TJoinableFunction(Callable callable)
            : m_callable(std::move(callable))
        {
        }
        void run() override
        {
            try {
                m_callable();
            } catch (...) {
                fail(std::current_exception());
            }
        }

    private:
        Callable m_callable;
    };

    // Room for 16 tasks inside the set.
    TInlineArray<AJoinableTask*, 16> m_tasks;
    TTaskJoin m_join;
    const bool m_ownsTasks;
    const bool m_clearAfterRun;
};
