#include "foundation/threads/thread_pool.h"

#include "foundation/system/exception.h"
#include "foundation/threads/thread_context.h"
#include "foundation/threads/thread_event.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"
#include "tests/foundation/tasks/test_tasks.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A pool of one worker that a test can hold on a gate task, so that the
// tasks posted meanwhile wait in the queues.
class SingleWorkerPoolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        pool = std::make_unique<TThreadPool>(nullptr, kNormalThreadPriority, "Single");
        pool->setupThreads({1, 0}, BAWaitAllThreadsStarted(true));
        ASSERT_EQ(pool->threadCount(), 1);
    }

    // Returns once the worker waits on the gate.
    void holdWorker()
    {
        pool->execute(new TFunctionTask([this] {
                          entered.set();
                          gate.wait();
                      }),
                      kHighTaskPriority);
        entered.wait();
    }
    void releaseWorker() { gate.set(); }

    ATask* recordingTask(int id, ATask* next = nullptr)
    {
        return new TFunctionTask([this, id] { record.add(id); }, next);
    }

    std::unique_ptr<TThreadPool> pool;
    TThreadEvent entered{false, false, false};
    TThreadEvent gate{false, false, false};
    TRunRecord record;
};

struct TPosted
{
    uint8_t queue;
    int id;
};

TEST_F(SingleWorkerPoolTest, QueueZeroFirstThenOneThenTwoEachInPostingOrder)
{
    const std::vector<std::vector<TPosted>> sequences = {
        {{2, 1}, {1, 2}, {0, 3}, {2, 4}, {0, 5}, {1, 6}},
        {{0, 1}, {0, 2}, {0, 3}},
        {{2, 1}, {2, 2}, {1, 3}, {1, 4}, {0, 5}},
    };
    for (const std::vector<TPosted>& sequence : sequences) {
        gate.reset();
        holdWorker();
        for (const TPosted& posted : sequence)
            pool->execute(recordingTask(posted.id), posted.queue);
        std::vector<int> expected;
        for (uint8_t queue = 0; queue < 3; ++queue) {
            for (const TPosted& posted : sequence) {
                if (posted.queue == queue)
                    expected.push_back(posted.id);
            }
        }
        std::atomic<bool> drained{false};
        pool->execute(new TFunctionTask([&] { drained = true; }), kLowTaskPriority);
        releaseWorker();
        ASSERT_TRUE(PumpUntil([&] { return drained.load(); }));
        {
            std::lock_guard lock(record.mutex);
            EXPECT_EQ(record.order, expected);
            record.order.clear();
        }
    }
}

TEST_F(SingleWorkerPoolTest, ExecuteAllQueuesInOrderAfterHigherQueues)
{
    holdWorker();
    std::array<ATask*, 4> batch{recordingTask(10), nullptr, recordingTask(11), recordingTask(12)};
    pool->executeAll(batch, kLowTaskPriority);
    pool->execute(recordingTask(1), kNormalTaskPriority);
    pool->execute(nullptr, kHighTaskPriority);
    releaseWorker();
    pool->shutdown();
    EXPECT_EQ(record.takenOrder(), (std::vector<int>{1, 10, 11, 12}));
}

TEST_F(SingleWorkerPoolTest, MoreTasksThanTheInitialRoomAreAllKeptInOrder)
{
    holdWorker();
    const int count = 4 * GetProcessorInfo().physicalCores * 3 + 7;
    std::vector<int> expected;
    for (int id = 0; id < count; ++id) {
        pool->execute(recordingTask(id), kNormalTaskPriority);
        expected.push_back(id);
    }
    releaseWorker();
    pool->shutdown();
    EXPECT_EQ(record.takenOrder(), expected);
}

TEST_F(SingleWorkerPoolTest, ShutdownRunsTheQueuedTasksBeforeTheWorkersLeave)
{
    holdWorker();
    std::vector<int> expected;
    for (int id = 0; id < 50; ++id) {
        pool->execute(recordingTask(id), uint8_t(id % 3));
        expected.push_back(id);
    }
    std::stable_sort(expected.begin(), expected.end(), [](int a, int b) { return a % 3 < b % 3; });
    // The pool is stopping while its tasks still wait.
    std::thread stopper([this] { pool->shutdown(); });
    QThread::msleep(10);
    releaseWorker();
    stopper.join();
    EXPECT_EQ(pool->threadCount(), 0);
    EXPECT_EQ(record.takenOrder(), expected);
}

TEST_F(SingleWorkerPoolTest, TaskChainRunsOnItsWorkerBeforeQueuedTasks)
{
    holdWorker();
    pool->execute(recordingTask(1, recordingTask(2, recordingTask(3))), kHighTaskPriority);
    pool->execute(recordingTask(4), kHighTaskPriority);
    releaseWorker();
    pool->shutdown();
    EXPECT_EQ(record.takenOrder(), (std::vector<int>{1, 2, 3, 4}));
    const std::vector<QThread*> threads = record.takenThreads();
    EXPECT_EQ(std::set<QThread*>(threads.begin(), threads.end()).size(), 1u);
}

TEST_F(SingleWorkerPoolTest, PriorityClassOutOfRangeUsesTheLowQueue)
{
    holdWorker();
    pool->execute(recordingTask(1), 7);
    pool->execute(recordingTask(2), kLowTaskPriority);
    pool->execute(recordingTask(3), kHighTaskPriority);
    pool->execute(recordingTask(4), 255);
    releaseWorker();
    pool->shutdown();
    EXPECT_EQ(record.takenOrder(), (std::vector<int>{3, 1, 2, 4}));
}

// A task whose run() or done() throws, counting the calls of done().
class TThrowingTask : public ATask
{
public:
    TThrowingTask(std::function<void()> thrower, bool throwInDone, std::atomic<int>& doneCount)
        : m_thrower(std::move(thrower))
        , m_throwInDone(throwInDone)
        , m_doneCount(doneCount)
    {
    }
    void run() override
    {
        if (!m_throwInDone)
            m_thrower();
    }
    ATask* done() override
    {
        ++m_doneCount;
        std::function<void()> thrower = m_throwInDone ? m_thrower : nullptr;
        delete this;
        if (thrower)
            thrower();
        return nullptr;
    }

private:
    std::function<void()> m_thrower;
    bool m_throwInDone;
    std::atomic<int>& m_doneCount;
};

TEST_F(SingleWorkerPoolTest, EscapingExceptionsAreLoggedAndTheWorkerGoesOn)
{
    struct TCase
    {
        std::function<void()> thrower;
        bool throwInDone;
        QString logged;
    };
    const std::vector<TCase> cases = {
        {[] { throw std::runtime_error("runtime failure"); }, false, "runtime failure"},
        {[] { throw TException("The file is damaged.", 5); }, false, "The file is damaged."},
        {[] { throw TException(); }, false, "(untitled exception)"},
        {[] { throw 42; }, false, "(unknown exception)"},
        {[] { throw std::logic_error("failure after the work"); }, true, "failure after the work"},
    };
    TLogCapture capture;
    std::atomic<int> doneCount{0};
    holdWorker();
    for (const TCase& c : cases) {
        pool->execute(new TThrowingTask(c.thrower, c.throwInDone, doneCount), kNormalTaskPriority);
        pool->execute(recordingTask(1), kNormalTaskPriority);
    }
    releaseWorker();
    pool->shutdown(); // returns: a failed task still counts as finished

    EXPECT_EQ(doneCount.load(), int(cases.size()));
    EXPECT_EQ(record.takenOrder(), std::vector<int>(cases.size(), 1));
    std::vector<TCapturedMessage> warnings;
    for (const TCapturedMessage& message : capture.take()) {
        if (message.category == "Log.Exception")
            warnings.push_back(message);
    }
    ASSERT_EQ(warnings.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(warnings[i].type, QtWarningMsg);
        EXPECT_TRUE(warnings[i].text.contains("\"Single\"")) << warnings[i].text.toStdString();
        EXPECT_TRUE(warnings[i].text.endsWith(cases[i].logged)) << warnings[i].text.toStdString();
    }
}

// Runs as a task; true when all n tasks of the group ran at the same time
// (each on its own worker) within the time-out that guards against a hang.
struct TConcurrentGroup
{
    explicit TConcurrentGroup(int n)
        : arrived(n)
    {
    }
    ATask* task()
    {
        return new TFunctionTask([this] {
            arrived.count_down();
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!arrived.try_wait()) {
                if (std::chrono::steady_clock::now() > limit) {
                    failed = true;
                    return;
                }
                std::this_thread::yield();
            }
            std::lock_guard lock(mutex);
            threads.push_back(QThread::currentThread());
        });
    }
    std::latch arrived;
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::vector<QThread*> threads;
};

TEST(ThreadPoolTest, PostingWakesEnoughWorkers)
{
    for (bool together : {false, true}) {
        TThreadPool pool(nullptr, kNormalThreadPriority, "Wake");
        pool.setupThreads({4, 0}, BAWaitAllThreadsStarted(true));
        // Give the workers time to wait, so that only posting can wake them.
        QThread::msleep(20);
        TConcurrentGroup group(4);
        std::array<ATask*, 4> tasks{group.task(), group.task(), group.task(), group.task()};
        if (together) {
            pool.executeAll(tasks, kNormalTaskPriority);
        } else {
            for (ATask* task : tasks)
                pool.execute(task, kNormalTaskPriority);
        }
        pool.shutdown();
        EXPECT_FALSE(group.failed) << together;
        EXPECT_EQ(std::set<QThread*>(group.threads.begin(), group.threads.end()).size(), 4u) << together;
    }
}

TEST(ThreadPoolTest, EveryTaskRunsExactlyOnce)
{
    constexpr int kPosters = 4;
    constexpr int kPerPoster = 2500;
    std::vector<std::atomic<int>> runs(kPosters * kPerPoster);
    TThreadPool pool(nullptr, kNormalThreadPriority, "Once");
    pool.setupThreads({4, 0}, BAWaitAllThreadsStarted(true));
    std::vector<std::thread> posters;
    for (int poster = 0; poster < kPosters; ++poster) {
        posters.emplace_back([&, poster] {
            std::vector<ATask*> batch;
            for (int i = 0; i < kPerPoster; ++i) {
                const int id = poster * kPerPoster + i;
                ATask* task = new TFunctionTask([&runs, id] { ++runs[size_t(id)]; });
                const uint8_t queue = uint8_t(id % 3);
                if (poster % 2 == 0) {
                    pool.execute(task, queue);
                } else {
                    batch.push_back(task);
                    if (batch.size() == 10) {
                        pool.executeAll(batch, kNormalTaskPriority);
                        batch.clear();
                    }
                }
            }
            pool.executeAll(batch, kLowTaskPriority);
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    pool.shutdown();
    int wrong = 0;
    for (const std::atomic<int>& count : runs)
        wrong += count.load() != 1;
    EXPECT_EQ(wrong, 0);
}

struct TWorkerSeen
{
    QString name;
    TThreadPriority priority;
    QThread* objectThread;
};

TEST(ThreadPoolTest, WorkersAreNamedStartedAndHookedAsAsked)
{
    struct TCase
    {
        QByteArray poolName;
        bool numbered;
        TThreadPriority priority;
        std::set<QString> expectedNames;
    };
    const std::vector<TCase> cases = {
        {"Numbered", true, 2, {"Numbered-#1", "Numbered-#2", "Numbered-#3"}},
        {"Plain", false, 4, {"Plain"}},
    };
    for (const TCase& c : cases) {
        std::atomic<int> starting{0};
        std::atomic<int> ended{0};
        TThreadPool pool(MainQThread(), c.priority, c.poolName, [&](const TThread&, EThreadStage stage) {
            ++(stage == EThreadStage::BodyStarting ? starting : ended);
        });
        pool.setNumberThreadNames(c.numbered);
        pool.setupThreads({3, 0}, BAWaitAllThreadsStarted(true));
        EXPECT_EQ(pool.threadCount(), 3);
        EXPECT_EQ(starting.load(), 3);

        TConcurrentGroup group(3);
        std::mutex mutex;
        std::vector<TWorkerSeen> seen;
        for (int i = 0; i < 3; ++i) {
            ATask* groupTask = group.task();
            pool.execute(new TFunctionTask([&, groupTask] {
                             auto* thread = dynamic_cast<TThread*>(QThread::currentThread());
                             ASSERT_NE(thread, nullptr);
                             {
                                 std::lock_guard lock(mutex);
                                 seen.push_back({thread->objectName(), thread->threadPriority(), thread->thread()});
                             }
                             groupTask->run();
                             groupTask->done();
                         }),
                         kNormalTaskPriority);
        }
        pool.shutdown();
        EXPECT_FALSE(group.failed);
        EXPECT_EQ(ended.load(), 3);
        std::set<QString> names;
        for (const TWorkerSeen& worker : seen) {
            names.insert(worker.name);
            EXPECT_EQ(worker.priority, c.priority);
            EXPECT_EQ(worker.objectThread, MainQThread());
        }
        EXPECT_EQ(names, c.expectedNames) << c.poolName.constData();
    }
}

TEST(ThreadPoolTest, SetupThreadsOnlyGrows)
{
    struct TStep
    {
        TThreadCount count;
        int32_t expectedThreads;
    };
    const TStep steps[] = {
        {{2, 0}, 2},
        {{2, 0}, 2},
        {{1, 0}, 2},
        {{kOneThread, 0}, 2},
        {{0, 0}, 2},
        {{3, 0}, 3},
    };
    std::mutex mutex;
    std::multiset<QByteArray> started;
    TThreadPool pool(nullptr, kNormalThreadPriority, "Grow", [&](const TThread& thread, EThreadStage stage) {
        if (stage == EThreadStage::BodyStarting) {
            std::lock_guard lock(mutex);
            started.insert(thread.name());
        }
    });
    for (const TStep& step : steps) {
        pool.setupThreads(step.count, BAWaitAllThreadsStarted(true));
        EXPECT_EQ(pool.threadCount(), step.expectedThreads);
        std::multiset<QByteArray> expected;
        for (int32_t i = 1; i <= step.expectedThreads; ++i)
            expected.insert("Grow-#" + QByteArray::number(i));
        std::lock_guard lock(mutex);
        EXPECT_EQ(started, expected);
    }
}

TEST(ThreadPoolTest, StoppingAPoolTwiceOrWithoutWorkersReturns)
{
    TThreadPool empty(nullptr, kNormalThreadPriority, "Empty");
    empty.shutdown();
    empty.shutdown();
    EXPECT_EQ(empty.threadCount(), 0);
}

// Tells when the pool object is gone.
class TObservedPool : public TThreadPool
{
public:
    TObservedPool(const QByteArray& name, std::atomic<bool>& deleted)
        : TThreadPool(nullptr, kNormalThreadPriority, name)
        , m_deleted(deleted)
    {
    }
    ~TObservedPool() override { m_deleted = true; }

private:
    std::atomic<bool>& m_deleted;
};

TEST(ThreadPoolTest, OnDemandPoolRunsItsTaskAndDeletesItself)
{
    std::atomic<bool> deleted{false};
    QString workerName;
    std::atomic<bool> ran{false};
    auto* pool = new TObservedPool("OnDemand", deleted);
    pool->runOnDemand(new TFunctionTask([&] {
                          workerName = QThread::currentThread()->objectName();
                          ran = true;
                      }),
                      true);
    ASSERT_TRUE(PumpUntil([&] { return deleted.load(); }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(workerName, "OnDemand-#1");
}

TEST(ThreadPoolTest, OnDemandPoolStartedFromAnotherThreadDeletesItself)
{
    std::atomic<bool> deleted{false};
    std::atomic<int> runs{0};
    std::thread starter([&] {
        auto* pool = new TObservedPool("OnDemandElsewhere", deleted);
        pool->runOnDemand(new TFunctionTask([&] { ++runs; }), true);
    });
    starter.join();
    ASSERT_TRUE(PumpUntil([&] { return deleted.load(); }));
    EXPECT_EQ(runs.load(), 1);
}

TEST(ThreadPoolTest, OnDemandPoolWithoutAutoDeleteStaysForItsOwner)
{
    std::atomic<bool> deleted{false};
    std::atomic<bool> ran{false};
    auto pool = std::make_unique<TObservedPool>("Kept", deleted);
    pool->runOnDemand(new TFunctionTask([&] { ran = true; }), false);
    EXPECT_TRUE(PumpUntil([&] { return ran.load(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(deleted);
    pool.reset();
    EXPECT_TRUE(deleted);
}

} // namespace
