#include "foundation/tasks/reusable_task.h"

#include "foundation/threads/thread_event.h"
#include "foundation/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

class TNamedTask final : public AReusableTask
{
public:
    TNamedTask(TReusableTaskPool* owner, int name, std::function<void()> work = {})
        : AReusableTask(owner)
        , name(name)
        , work(std::move(work))
    {
    }
    void run() override
    {
        if (work)
            work();
    }
    const int name;
    std::function<void()> work;
};

int NameOf(AReusableTask* task)
{
    return task ? static_cast<TNamedTask*>(task)->name : -1;
}

TEST(ReusableTaskPool, TasksLeaveAndComeBackLastInFirstOut)
{
    TReusableTaskPool pool;
    for (int name : {1, 2, 3})
        pool.add(new TNamedTask(&pool, name));
    EXPECT_EQ(pool.total(), 3);

    std::vector<AReusableTask*> out;
    for (int i = 0; i < 3; ++i)
        out.push_back(pool.take());
    EXPECT_EQ(NameOf(out[0]), 3);
    EXPECT_EQ(NameOf(out[1]), 2);
    EXPECT_EQ(NameOf(out[2]), 1);
    EXPECT_EQ(pool.tryTake(), nullptr); // empty: null, no waiting

    // done() gives a task back; the last one back leaves first.
    out[2]->done();
    out[0]->done();
    EXPECT_EQ(NameOf(pool.tryTake()), 3);
    out[1]->done();
    EXPECT_EQ(NameOf(pool.take()), 2);
    EXPECT_EQ(NameOf(pool.take()), 1);
    EXPECT_EQ(pool.waits(), 0);
    for (AReusableTask* task : out)
        task->done();
}

TEST(ReusableTaskPool, AStoppingPoolGivesNothingEvenWithTasksFree)
{
    TReusableTaskPool pool;
    pool.add(new TNamedTask(&pool, 1));
    pool.stop();
    EXPECT_TRUE(pool.isStopping());
    EXPECT_EQ(pool.take(), nullptr);
    EXPECT_EQ(pool.freeCount(), 1);
}

TEST(ReusableTaskPool, WaitAllReturnedWithoutTasksReturnsAtOnce)
{
    TReusableTaskPool pool;
    QElapsedTimer timer;
    timer.start();
    pool.waitAllReturned();
    EXPECT_LT(timer.elapsed(), 1000);
}

// A taker waiting in the hook holds the pool's lock: tryTake gives null at
// once; a task given back wakes the taker.
TEST(ReusableTaskPool, TryTakeGivesNullWhileTheLockIsHeld)
{
    TReusableTaskPool pool;
    pool.registerTask();
    auto* task = new TNamedTask(&pool, 7); // out: made outside the pool

    TThreadEvent inHook{false, false, false};
    TThreadEvent leaveHook{false, false, false};
    struct THookData
    {
        TThreadEvent* inHook;
        TThreadEvent* leaveHook;
    } data{&inHook, &leaveHook};
    AReusableTask* taken = nullptr;
    std::thread taker([&] {
        taken = pool.take({[](void* userData) {
                               auto* d = static_cast<THookData*>(userData);
                               d->inHook->set();
                               d->leaveHook->wait();
                           },
                           &data});
    });
    inHook.wait();
    EXPECT_EQ(pool.tryTake(), nullptr);
    leaveHook.set();
    task->done();
    taker.join();
    EXPECT_EQ(taken, task);
    EXPECT_EQ(pool.waits(), 1);
    task->done();
    pool.waitAllReturned();
}

// stop() reaches a taker that waits on an empty pool, whenever it comes.
TEST(ReusableTaskPool, StopEndsAWaitingTake)
{
    for (int round = 0; round < 100; ++round) {
        TReusableTaskPool pool;
        AReusableTask* taken = reinterpret_cast<AReusableTask*>(1);
        std::thread taker([&] { taken = pool.take(); });
        if (round % 2)
            std::this_thread::yield();
        pool.stop();
        taker.join();
        ASSERT_EQ(taken, nullptr) << round;
    }
}

// The read cache's use: take a free task or make one, run it on a pool;
// the owner waits for every task before deleting the pool.
TEST(ReusableTaskPool, TasksMadeOnDemandComeBackFromAnExecutor)
{
    TThreadPool executor(nullptr, kNormalThreadPriority, "ReusableTest");
    executor.setupThreads({3, 0}, BAWaitAllThreadsStarted(true));
    std::atomic<int> runs{0};
    {
        TReusableTaskPool pool;
        for (int round = 0; round < 500; ++round) {
            AReusableTask* task = pool.tryTake();
            if (!task) {
                task = new TNamedTask(&pool, round, [&runs] { runs.fetch_add(1); });
                pool.registerTask();
            }
            executor.execute(task, kNormalTaskPriority);
        }
        pool.stop();
        pool.waitAllReturned();
        EXPECT_EQ(pool.freeCount(), pool.total());
        EXPECT_LE(pool.total(), 500);
    }
    EXPECT_EQ(runs.load(), 500);
}

} // namespace
