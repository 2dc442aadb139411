#include "foundation/tasks/parallel_task_set.h"

#include "tests/foundation/threads/test_pool_fixture.h"
#include "tests/foundation/tasks/test_tasks.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Runs what it is handed at once, on the calling thread, and notes how many
// tasks each call handed over.
class TInlineExecutor final : public AExecutor
{
public:
    void execute(ATask* task, uint8_t priorityClass) override { executeAll({&task, 1}, priorityClass); }
    void executeAll(std::span<ATask* const> tasks, uint8_t priorityClass) override
    {
        handed.push_back(int(tasks.size()));
        classes.push_back(priorityClass);
        for (ATask* task : tasks) {
            task->run();
            task->done();
        }
    }
    std::vector<int> handed;
    std::vector<uint8_t> classes;
};

void AddLoggingTasks(TParallelTaskSet& set, TRunRecord& log, int count)
{
    for (int i = 0; i < count; ++i)
        set.addFunction([&log, i] { log.add(i); });
}

class ParallelTaskSetTest : public TestPoolFixture
{
protected:
    static TExecutorRef onPool() { return {pool, kNormalTaskPriority}; }
};

TEST(ParallelTaskSet, RunHandsTheRightTasksToTheExecutor)
{
    struct TCase
    {
        const char* name;
        int tasks;
        int count;
        bool runFirstHere;
        std::vector<int> handed; // tasks per executeAll call
        int ran;
        bool cleared; // with clearAfterRun set
    };
    const TCase cases[] = {
        {"empty set", 0, -1, false, {}, 0, false},
        {"count 0 does not clear", 3, 0, false, {}, 0, false},
        {"negative count runs all", 5, -1, false, {5}, 5, true},
        {"count above the size runs all", 3, 10, false, {3}, 3, true},
        {"first count tasks only", 5, 2, false, {2}, 2, true},
        {"single task here", 1, 1, true, {}, 1, true},
        {"first here, rest handed", 4, -1, true, {3}, 4, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TInlineExecutor executor;
        TRunRecord log;
        TParallelTaskSet set(true, true);
        AddLoggingTasks(set, log, c.tasks);
        set.run({&executor, kLowTaskPriority}, c.count, c.runFirstHere);
        EXPECT_EQ(executor.handed, c.handed);
        for (uint8_t priorityClass : executor.classes)
            EXPECT_EQ(priorityClass, kLowTaskPriority);
        EXPECT_EQ(int(log.takenOrder().size()), c.ran);
        EXPECT_EQ(set.count(), c.cleared ? 0 : c.tasks);
    }
}

TEST(ParallelTaskSet, TheFirstTaskRunsOnTheCallingThreadWhenAsked)
{
    TInlineExecutor executor;
    TRunRecord log;
    TParallelTaskSet set(true, false);
    AddLoggingTasks(set, log, 3);
    set.run({&executor, kNormalTaskPriority}, -1, true);
    // The executor's tasks run first here only because it runs them inline.
    EXPECT_EQ(log.takenOrder(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(log.takenThreads()[2], QThread::currentThread());
    EXPECT_EQ(set.count(), 3); // kept for another run
}

TEST(ParallelTaskSet, SeventeenTasksMoveToTheHeapInOrder)
{
    TInlineExecutor executor;
    TRunRecord log;
    TParallelTaskSet set(true, false);
    AddLoggingTasks(set, log, 16);
    const AJoinableTask* sixteenth = set.taskAt(15);
    AddLoggingTasks(set, log, 1);
    ASSERT_EQ(set.count(), 17);
    EXPECT_EQ(set.taskAt(15), sixteenth);
    set.run({&executor, kNormalTaskPriority});
    std::vector<int> expected;
    for (int i = 0; i < 16; ++i)
        expected.push_back(i);
    expected.push_back(0); // the seventeenth task was added with index 0
    EXPECT_EQ(log.takenOrder(), expected);
}

// The named pools and the default executor are null outside the running
// program: a clear error before anything runs, and the set stays usable.
TEST(ParallelTaskSet, RunWithoutAnExecutorRaisesBeforeAnyTaskRuns)
{
    struct TCase
    {
        const char* name;
        int tasks;
        bool runFirstHere;
        bool raises;
    };
    const TCase cases[] = {
        {"tasks to hand over", 3, false, true},
        {"the first here, the rest to hand over", 3, true, true},
        {"the only task here", 1, true, false},
        {"empty set", 0, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRunRecord log;
        TParallelTaskSet set(true, true);
        AddLoggingTasks(set, log, c.tasks);
        if (c.raises) {
            EXPECT_THROW(set.run({nullptr, kNormalTaskPriority}, -1, c.runFirstHere), std::invalid_argument);
            EXPECT_TRUE(log.takenOrder().empty());
            EXPECT_EQ(set.count(), c.tasks);
            TInlineExecutor executor;
            set.run({&executor, kNormalTaskPriority}, -1, c.runFirstHere);
        } else {
            set.run({nullptr, kNormalTaskPriority}, -1, c.runFirstHere);
        }
        EXPECT_EQ(int(log.takenOrder().size()), c.tasks);
    }
}

TEST(ParallelTaskSet, TaskAtOutsideTheListIsNull)
{
    TParallelTaskSet set(true, false);
    TRunRecord log;
    AddLoggingTasks(set, log, 2);
    set.addTask(nullptr); // ignored
    EXPECT_EQ(set.count(), 2);
    EXPECT_EQ(set.taskAt(-1), nullptr);
    EXPECT_EQ(set.taskAt(2), nullptr);
    EXPECT_NE(set.taskAt(1), nullptr);
}

TEST(ParallelTaskSet, ClearDeletesOnlyOwnedTasks)
{
    struct TCountedTask final : AJoinableTask
    {
        explicit TCountedTask(int* deleted) : deleted(deleted) {}
        ~TCountedTask() override { ++*deleted; }
        void run() override {}
        int* deleted;
    };
    for (const bool owns : {true, false}) {
        SCOPED_TRACE(owns);
        int deleted = 0;
        std::vector<std::unique_ptr<TCountedTask>> keep;
        {
            TParallelTaskSet set(owns, false);
            for (int i = 0; i < 3; ++i) {
                auto* task = new TCountedTask(&deleted);
                if (!owns)
                    keep.emplace_back(task);
                set.addTask(task);
            }
            set.clear();
            EXPECT_EQ(set.count(), 0);
        }
        EXPECT_EQ(deleted, owns ? 3 : 0);
    }
}

TEST(ParallelTaskSet, RunSequentiallyRunsInOrderHereWithoutDone)
{
    TInlineExecutor executor;
    TRunRecord log;
    TParallelTaskSet set(true, true);
    AddLoggingTasks(set, log, 4);
    set.runSequentially();
    EXPECT_EQ(log.takenOrder(), (std::vector<int>{0, 1, 2, 3}));
    for (QThread* thread : log.takenThreads())
        EXPECT_EQ(thread, QThread::currentThread());
    EXPECT_EQ(set.count(), 0);
    EXPECT_TRUE(executor.handed.empty());
}

TEST(ParallelTaskSet, RunSequentiallyStopsAtAThrowingTask)
{
    TRunRecord log;
    TParallelTaskSet set(true, false);
    set.addFunction([&] { log.add(0); });
    set.addFunction([] { throw std::runtime_error("second"); });
    set.addFunction([&] { log.add(2); });
    EXPECT_THROW(set.runSequentially(), std::runtime_error);
    EXPECT_EQ(log.takenOrder(), (std::vector<int>{0}));
    // Nothing of the failure is left for the next run.
    set.clear();
    AddLoggingTasks(set, log, 1);
    EXPECT_NO_THROW(set.runSequentially());
}

TEST_F(ParallelTaskSetTest, EveryTaskRunsOnceAndRunReturnsAfterTheLast)
{
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> finished{0};
        std::vector<std::atomic<int>> runs(24);
        TParallelTaskSet set(true, true);
        for (int i = 0; i < 24; ++i) {
            set.addFunction([&, i] {
                runs[i].fetch_add(1);
                finished.fetch_add(1);
            });
        }
        set.run(onPool(), -1, round % 2 == 0);
        ASSERT_EQ(finished.load(), 24) << round;
        for (const std::atomic<int>& count : runs)
            ASSERT_EQ(count.load(), 1);
    }
}

// A task that throws, on the pool or on the calling thread: run waits for
// every other task, then passes the first exception on; the set stays usable.
TEST_F(ParallelTaskSetTest, AThrowingTaskIsPassedOnAfterTheOthersFinished)
{
    struct TCase
    {
        const char* name;
        std::vector<int> throwing;
        bool runFirstHere;
    };
    const TCase cases[] = {
        {"one pool task", {3}, false},
        {"the task run here", {0}, true},
        {"several tasks", {0, 2, 5}, true},
        {"every task", {0, 1, 2, 3, 4, 5, 6, 7}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 50; ++round) {
            std::atomic<int> finished{0};
            TParallelTaskSet set(true, false);
            for (int i = 0; i < 8; ++i) {
                const bool throws = std::find(c.throwing.begin(), c.throwing.end(), i) != c.throwing.end();
                set.addFunction([&finished, throws, i] {
                    QThread::usleep(i * 50);
                    finished.fetch_add(1);
                    if (throws)
                        throw std::runtime_error("task failed");
                });
            }
            EXPECT_THROW(set.run(onPool(), -1, c.runFirstHere), std::runtime_error);
            ASSERT_EQ(finished.load(), 8);
        }
    }
}

TEST_F(ParallelTaskSetTest, AHandWrittenTaskRunHereThatThrowsStillJoins)
{
    struct TThrowingTask final : AJoinableTask
    {
        void run() override { throw std::logic_error("hand-written"); }
    };
    std::atomic<int> finished{0};
    TParallelTaskSet set(true, true);
    set.addTask(new TThrowingTask);
    for (int i = 0; i < 4; ++i)
        set.addFunction([&] {
            QThread::msleep(2);
            finished.fetch_add(1);
        });
    EXPECT_THROW(set.run(onPool(), -1, true), std::logic_error);
    EXPECT_EQ(finished.load(), 4);
    EXPECT_EQ(set.count(), 0);
}

TEST_F(ParallelTaskSetTest, WaitCallbackRunsUntilTheLastTaskFinishes)
{
    struct TCase
    {
        const char* name;
        int64_t interval;
        int releaseAfter; // callback calls before the tasks may end; 0: never needed
        bool expectCalls;
    };
    const TCase cases[] = {
        {"interval 0 polls", 0, 5, true},
        {"negative interval polls", -3, 5, true},
        {"time-outs call back", 1, 3, true},
        {"a wait beyond 10 days is never a time-out", int64_t(11) * 24 * 3600 * 1000, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> release{c.releaseAfter == 0};
        int calls = 0;
        TJoinWaitOptions options{[&] {
                                     if (++calls >= c.releaseAfter)
                                         release.store(true);
                                 },
                                 c.interval};
        TParallelTaskSet set(true, true);
        for (int i = 0; i < 3; ++i)
            set.addFunction([&] {
                while (!release.load())
                    QThread::usleep(100);
            });
        set.run(onPool(), -1, false, &options);
        if (c.expectCalls)
            EXPECT_GE(calls, c.releaseAfter);
        else
            EXPECT_EQ(calls, 0);
    }
}

TEST_F(ParallelTaskSetTest, AnEmptyWaitCallbackThrowsOnlyAfterTheTasksFinished)
{
    for (const int64_t interval : {int64_t(0), int64_t(1)}) {
        SCOPED_TRACE(interval);
        std::atomic<int> finished{0};
        TJoinWaitOptions options{{}, interval};
        TParallelTaskSet set(true, true);
        for (int i = 0; i < 4; ++i)
            set.addFunction([&] {
                QThread::msleep(5);
                finished.fetch_add(1);
            });
        EXPECT_THROW(set.run(onPool(), -1, false, &options), std::bad_function_call);
        EXPECT_EQ(finished.load(), 4);
        EXPECT_EQ(set.count(), 0);
    }
}

} // namespace
