#pragma once

// Thread pools: AThreadPool owns a named set of TThread workers (it creates,
// names, starts, counts and stops them); TThreadPool adds three task queues,
// served in the order 0, 1, 2, and the executor side through which the
// program hands tasks over.
//
// Workers are named after the pool, numbered from 1 ("Pool-#1") unless
// numbering is switched off. Tasks run without any lock held. A task chain
// (done() returning the next task) runs on the same worker without going
// back through the queues.

#include "foundation/tasks/executor.h"
#include "foundation/threads/processor_info.h"
#include "foundation/containers/ring_buffer.h"
#include "foundation/threads/thread.h"
#include "source/shared/flex_vector.h"
#include "source/shared/strong_bool.h"

#include <QtCore/QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

class QThread;

class BAWaitAllThreadsStarted_tag;
using BAWaitAllThreadsStarted = TStrongBool<BAWaitAllThreadsStarted_tag>;

class alignas(64) AThreadPool
{
public:
    // ownerThread: the Qt thread the workers' thread objects move to (may be
    // null: they stay with the creating thread). The stage hook is given to
    // every worker.
    AThreadPool(QThread* ownerThread, TThreadPriority priority, const QByteArray& name,
                TThreadStageHook stageHook);
    // Stops the workers that are left.
    virtual ~AThreadPool();
    AThreadPool(const AThreadPool&) = delete;
    AThreadPool& operator=(const AThreadPool&) = delete;

    // Grows the pool to the resolved count and starts the new workers; a
    // pool never shrinks here. With wait, returns once every worker has
    // begun its body.
    void setupThreads(TThreadCount count, BAWaitAllThreadsStarted wait);
    // Blocks until every worker added so far has begun its body.
    void waitAllStarted();
    // Waits until every worker's body has returned, then joins and deletes
    // the workers. Never on one of the pool's own workers. With autoDelete,
    // the pool is then deleted by a queued call on the main thread.
    void stopThreads();

    const QByteArray& name() const noexcept { return m_name; }
    TThreadPriority priority() const noexcept { return m_priority; }
    // Number of workers; any thread.
    int32_t threadCount() const noexcept { return m_threadCount.load(std::memory_order_acquire); }

    // Before setupThreads.
    void setNumberThreadNames(bool number) noexcept { m_numberThreadNames = number; }
    bool numberThreadNames() const noexcept { return m_numberThreadNames; }

    void setAutoDelete(bool autoDelete) noexcept { m_autoDelete.store(autoDelete, std::memory_order_release); }
    bool autoDelete() const noexcept { return m_autoDelete.load(std::memory_order_acquire); }

protected:
    // The body of every worker, on that worker; index counts from 0.
    virtual void workerBody(int32_t index) = 0;
    // Once per setupThreads that adds workers, before the first is added.
    virtual void beforeAddingThreads(int32_t newTotal);
    // After each worker is added, before it starts.
    virtual void afterThreadAdded();

private:
    void runWorker(int32_t index);

    TFlexVector<TThread*> m_threads; // owned, in creation order
    std::atomic<int32_t> m_threadCount{0};
    std::atomic<bool> m_autoDelete{false};
    QThread* const m_ownerThread;
    const TThreadStageHook m_stageHook;
    const TThreadPriority m_priority;
    const QByteArray m_name;
    std::atomic<int32_t> m_finishedCount{0}; // workers whose body has returned
    std::condition_variable m_startedCondition;
    std::mutex m_startMutex; // guards m_startedCount
    int32_t m_startedCount = 0;
    bool m_numberThreadNames = true;
};

class TThreadPool : public AThreadPool, public AExecutor
{
public:
    // Without workers: the owner calls setupThreads next.
    TThreadPool(QThread* ownerThread, TThreadPriority priority, const QByteArray& name,
                TThreadStageHook stageHook = {});
    // shutdown, so queued tasks still run.
    ~TThreadPool() override;

    // Queues the task (null is ignored) in the queue of that class and wakes
    // one worker when one is waiting. Tasks are not owned: done() decides
    // what becomes of them.
    void execute(ATask* task, uint8_t priorityClass) override;
    // Queues all tasks under one lock; wakes every worker when there are at
    // least as many tasks as workers, else one worker per task.
    void executeAll(std::span<ATask* const> tasks, uint8_t priorityClass) override;

    // A pool that runs one task and ends by itself: the task goes to queue
    // 0, one worker starts, leaves when the queues are empty, and the main
    // thread then stops the pool (and deletes it with autoDelete).
    void runOnDemand(ATask* task, bool autoDelete);
    // The workers finish every queued task, then leave; returns when they
    // have been joined. Never on one of the pool's own workers.
    void shutdown();
    // Wakes one worker when none is busy and a queue holds a task.
    void wakeIfWorkPending();

protected:
    void workerBody(int32_t index) override;

private:
    enum class EState : int32_t { Running = 0, Stopping = 2 };
    static constexpr int kQueueCount = 3;

    ATask* takeNextTask(); // under m_mutex
    void runTaskChain(ATask* task);
    size_t queueFor(uint8_t priorityClass) const;

    TRingBuffer<ATask*> m_queues[kQueueCount];
    std::condition_variable m_workCondition;
    std::mutex m_mutex; // guards the queues, m_activeWorkers and m_state
    int32_t m_activeWorkers = 0; // workers not waiting on m_workCondition
    EState m_state = EState::Running;
    bool m_exitWhenIdle = false;
    bool m_onDemandStarting = false; // runOnDemand has not returned yet
};

// How many tasks to split a job of items pieces into on that many threads:
// the smaller of threads and ceil(items / 10); 0 for no items.
int32_t TaskCountForItems(int32_t threads, int64_t items);
