#include "foundation/tasks/parallel_task_set.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// Longer waits are cut to this; a cut wait never counts as a time-out.
constexpr int64_t kLongestWaitMs = int64_t(10) * 24 * 3600 * 1000;

} // namespace

// ---------------------------------------------------------------- TTaskJoin

void TTaskJoin::taskDone()
{
    // Woken under the lock: the waiter may return and destroy the join as
    // soon as it can take the lock.
    std::lock_guard lock(m_mutex);
    if (--m_remaining == 0)
        m_condition.notify_one();
}

void TTaskJoin::recordFailure(std::exception_ptr failure)
{
    std::lock_guard lock(m_mutex);
    if (!m_failure)
        m_failure = std::move(failure);
}

void TTaskJoin::setRemaining(int32_t remaining)
{
    std::lock_guard lock(m_mutex);
    m_remaining = remaining;
}

int32_t TTaskJoin::remaining()
{
    std::lock_guard lock(m_mutex);
    return m_remaining;
}

std::exception_ptr TTaskJoin::takeFailure()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failure, nullptr);
}

void TTaskJoin::wait(const TJoinWaitOptions* options)
{
    std::exception_ptr callbackFailure;
    // Each pass holds the lock from its start to its end only, so that tasks
    // may finish between the passes.
    for (;;) {
        std::unique_lock lock(m_mutex);
        if (m_remaining <= 0)
            break;
        // After a failed callback the tasks still have to finish: they refer
        // to this join.
        if (!options || callbackFailure) {
            m_condition.wait(lock);
            continue;
        }
        if (options->interval > 0) {
            const bool cut = options->interval > kLongestWaitMs;
            const auto interval = std::chrono::milliseconds(std::min(options->interval, kLongestWaitMs));
            if (m_condition.wait_for(lock, interval) == std::cv_status::no_timeout || cut)
                continue;
        }
        try {
            options->callback(); // an empty one throws std::bad_function_call
        } catch (...) {
            callbackFailure = std::current_exception();
        }
        if (options->interval <= 0) {
            // Polling: let the finishing tasks have the lock.
            lock.unlock();
            std::this_thread::yield();
        }
    }
    if (callbackFailure)
        std::rethrow_exception(callbackFailure);
}

// ---------------------------------------------------------------- AJoinableTask

ATask* AJoinableTask::done()
{
    // Nothing of this task may be touched after taskDone: the set's owner
    // may clear it at once.
    m_join->taskDone();
    return nullptr;
}

void AJoinableTask::fail(std::exception_ptr failure)
{
    if (m_join)
        m_join->recordFailure(std::move(failure));
}

// ---------------------------------------------------------------- TParallelTaskSet

TParallelTaskSet::TParallelTaskSet(bool ownsTasks, bool clearAfterRun)
    : m_ownsTasks(ownsTasks)
    , m_clearAfterRun(clearAfterRun)
{
}

TParallelTaskSet::~TParallelTaskSet()
{
    clear();
}

void TParallelTaskSet::addTask(AJoinableTask* task)
{
    if (!task)
        return;
    task->m_join = &m_join;
    if (m_tasks.size() == m_tasks.capacity()) {
        const auto grown = TFlexVector<AJoinableTask*>::grownCapacity(m_tasks.size() + 1, m_tasks.capacity());
        m_tasks.reserve(int(std::min<int64_t>(grown, INT32_MAX)));
    }
    m_tasks.append(task);
}

AJoinableTask* TParallelTaskSet::taskAt(int index) const
{
    return index >= 0 && index < m_tasks.size() ? m_tasks[index] : nullptr;
}

void TParallelTaskSet::run(TExecutorRef executor, int count, bool runFirstHere, const TJoinWaitOptions* options)
{
    const int n = count < 0 ? m_tasks.size() : std::min(count, m_tasks.size());
    if (n == 0)
        return;
    const int first = runFirstHere ? 1 : 0;
    // Before anything runs: a missing pool (before start-up, after shutdown)
    // is the caller's error, not a crash.
    if (n - first > 0 && !executor.executor)
        throw std::invalid_argument("TParallelTaskSet::run: no executor");
    m_join.setRemaining(n);
    if (n - first > 0) {
        TInlineArray<ATask*, 16> handed; // no heap for the usual sizes
        handed.reserve(n - first);
        for (int i = first; i < n; ++i)
            handed.append(m_tasks[i]);
        executor.executor->executeAll(std::span<ATask* const>(handed.data(), size_t(handed.size())),
                                      executor.priorityClass);
    }
    if (runFirstHere) {
        AJoinableTask* task = m_tasks[0];
        try {
            task->run();
        } catch (...) {
            task->fail(std::current_exception());
        }
        task->done();
    }

    std::exception_ptr failure;
    try {
        m_join.wait(options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (std::exception_ptr taskFailure = m_join.takeFailure(); taskFailure && !failure)
        failure = taskFailure;
    // Every task has finished here, so the set may be cleared even after a failure.
    if (m_clearAfterRun)
        clear();
    if (failure)
        std::rethrow_exception(failure);
}

void TParallelTaskSet::runSequentially()
{
    std::exception_ptr failure;
    for (AJoinableTask* task : m_tasks) {
        try {
            task->run();
        } catch (...) {
            failure = std::current_exception();
        }
        // A function task keeps its exception in the join.
        if (!failure)
            failure = m_join.takeFailure();
        if (failure)
            break;
    }
    if (m_clearAfterRun)
        clear();
    if (failure)
        std::rethrow_exception(failure);
}

void TParallelTaskSet::clear()
{
    if (m_ownsTasks) {
        for (AJoinableTask* task : m_tasks)
            delete task;
    }
    m_tasks.clear();
}
