#include "foundation/tasks/waitable_task.h"

#include "foundation/tasks/task_callback.h"
#include "foundation/threads/thread_event.h"
#include "tests/foundation/threads/test_pool_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// What a listener was told, in order.
struct TToldLog
{
    std::mutex mutex;
    std::vector<std::pair<int64_t, bool>> told;

    TRetainPtr<TTaskContextCallback> listener()
    {
        return TTaskContextCallback::create(
            [this](void* data, TAny, bool ok) {
                std::lock_guard lock(mutex);
                told.emplace_back(int64_t(reinterpret_cast<intptr_t>(data)), ok);
            },
            nullptr, nullptr, TTaskCallback::kDirectDelivery);
    }
    std::vector<std::pair<int64_t, bool>> take()
    {
        std::lock_guard lock(mutex);
        return told;
    }
};

using WaitableTaskTest = TestPoolFixture;

TEST(WaitableTask, ANeverStartedStateReadsAsEnded)
{
    const AlignedRecordHandle handle = AlignedRecordHandle::create();
    EXPECT_EQ(handle.status(), 5u);
    EXPECT_TRUE(handle.isFinished());
    EXPECT_TRUE(handle.isCancelled());
    handle.wait(); // returns at once
    EXPECT_NE(AlignedRecordHandle::create().id(), handle.id());
}

// The first finish wins; the listener and the completion are told once.
TEST(WaitableTask, TheFirstFinishWins)
{
    enum EStep { Complete, Cancel };
    struct TCase
    {
        std::vector<EStep> steps;
        uint32_t status;
        bool success;
    };
    const TCase cases[] = {
        {{Complete, Cancel}, 2 | 1, true}, // the started bit stays
        {{Cancel, Complete}, 2 | 5, false},
        {{Cancel, Cancel}, 2 | 5, false},
        {{Complete, Complete}, 2 | 1, true},
    };
    for (const TCase& c : cases) {
        const AlignedRecordHandle handle = AlignedRecordHandle::create();
        TToldLog log;
        int completions = 0;
        handle.setListener(log.listener());
        handle.setCompletion([&completions] { ++completions; });
        handle.markStarted();
        EXPECT_EQ(handle.status(), 2u);
        for (EStep step : c.steps)
            step == Complete ? handle.complete() : handle.cancel();
        EXPECT_EQ(handle.status(), c.status);
        EXPECT_EQ(log.take(), (std::vector<std::pair<int64_t, bool>>{{handle.id(), c.success}}));
        EXPECT_EQ(completions, 1);
    }
}

TEST(WaitableTask, PausingFollowsTheState)
{
    struct TCase
    {
        const char* name;
        bool start;
        std::vector<int> steps; // 1 pause, 0 resume, 2 complete
        uint32_t status;
    };
    const TCase cases[] = {
        {"pause then resume", true, {1, 0}, 2},
        {"paused", true, {1}, 2 | 8},
        {"pausing a finished state does nothing", true, {2, 1}, 3},
        {"pausing a never started state does nothing", false, {1}, 5},
        {"resuming a state never paused does nothing", true, {0}, 2},
        {"finishing clears the paused bit", true, {1, 2}, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AlignedRecordHandle handle = AlignedRecordHandle::create();
        if (c.start)
            handle.markStarted();
        for (int step : c.steps) {
            if (step == 2)
                handle.complete();
            else
                handle.setPaused(step == 1);
        }
        EXPECT_EQ(handle.status(), c.status);
    }
}

TEST_F(WaitableTaskTest, RunWaitableRunsTheFunctionAndCompletes)
{
    std::atomic<bool> ran{false};
    const AlignedRecordHandle handle = RunWaitable(pool, [&ran] { ran.store(true); }, kNormalTaskPriority);
    handle.wait();
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(handle.status(), 3u);
    EXPECT_EQ(handle.failure(), nullptr);
}

// The default executor is null before start-up and after shutdown.
TEST(WaitableTask, RunWaitableWithoutAnExecutorRaises)
{
    bool ran = false;
    EXPECT_THROW(RunWaitable(nullptr, [&ran] { ran = true; }, kNormalTaskPriority), std::invalid_argument);
    EXPECT_FALSE(ran);
}

TEST_F(WaitableTaskTest, AFailingFunctionEndsCancelledAndWaitPassesItOn)
{
    struct TCase
    {
        const char* name;
        std::function<void()> function;
    };
    const TCase cases[] = {
        {"throws", [] { throw std::runtime_error("function failed"); }},
        {"empty", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AlignedRecordHandle handle = RunWaitable(pool, c.function, kNormalTaskPriority);
        if (c.function)
            EXPECT_THROW(handle.wait(), std::runtime_error);
        else
            EXPECT_THROW(handle.wait(), std::bad_function_call);
        EXPECT_TRUE(handle.isFinished());
        EXPECT_TRUE(handle.isCancelled());
        EXPECT_NE(handle.failure(), nullptr);
    }
}

// A cancellation before the executor begins finishes the state at once; the
// function still runs later and its own end is ignored.
TEST_F(WaitableTaskTest, CancellingBeforeTheStartFinishesAtOnce)
{
    TThreadPool single(nullptr, kNormalThreadPriority, "WaitableSingle");
    single.setupThreads({1, 0}, BAWaitAllThreadsStarted(true));
    TThreadEvent gate{false, false, false};
    const AlignedRecordHandle blocker = RunWaitable(&single, [&gate] { gate.wait(); }, kNormalTaskPriority);
    std::atomic<bool> ran{false};
    const AlignedRecordHandle handle = RunWaitable(&single, [&ran] { ran.store(true); }, kNormalTaskPriority);
    handle.cancel();
    handle.wait();
    EXPECT_EQ(handle.status(), 7u);
    EXPECT_FALSE(ran.load());
    gate.set();
    single.shutdown();
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(handle.status(), 7u);
}

// The caller may drop its handle while the task runs: the task still
// finishes the state, and the task's release frees it.
TEST_F(WaitableTaskTest, DroppingTheCallersHandleWhileRunningIsSafe)
{
    class TGatedTask final : public AWaitableTask
    {
    public:
        explicit TGatedTask(TThreadEvent* gate) : m_gate(gate) {}
        void run() override { m_gate->wait(); }

    private:
        TThreadEvent* m_gate;
    };
    for (int round = 0; round < 100; ++round) {
        TThreadEvent gate{false, false, false};
        TThreadEvent completed{false, false, false};
        auto* task = new TGatedTask(&gate);
        {
            AlignedRecordHandle handle = task->handle();
            handle.setCompletion([&completed] { completed.set(); });
            handle.markStarted();
            EXPECT_EQ(handle.state()->referenceCount(), 2);
            pool->execute(task, kNormalTaskPriority);
        }
        gate.set();
        completed.wait();
    }
}

// Complete and cancel from two threads at once: one wins, the listener is
// told once and agrees with the final status.
TEST(WaitableTask, RacingFinishersTellTheListenerOnce)
{
    for (int round = 0; round < 200; ++round) {
        const AlignedRecordHandle handle = AlignedRecordHandle::create();
        TToldLog log;
        handle.setListener(log.listener());
        handle.markStarted();
        std::thread completer([&] { handle.complete(); });
        std::thread canceller([&] { handle.cancel(); });
        completer.join();
        canceller.join();
        const auto told = log.take();
        ASSERT_EQ(told.size(), 1u) << round;
        EXPECT_EQ(told[0].second, !handle.isCancelled());
    }
}

// The function checks for pauses and cancellation while a controller pauses,
// resumes and finally cancels it at random moments: it always ends.
TEST_F(WaitableTaskTest, PauseResumeAndCancelRacesAlwaysEnd)
{
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        AlignedRecordHandle handle;
        std::atomic<int> steps{0};
        TThreadEvent started{false, false, false};
        TThreadEvent ended{false, false, false};
        auto* task = new TAWaitableFunction([&] {
            started.set();
            while (!handle.isCancelled()) {
                handle.waitWhilePaused();
                steps.fetch_add(1);
                std::this_thread::yield();
            }
            ended.set();
        });
        handle = task->handle();
        handle.markStarted();
        pool->execute(task, kNormalTaskPriority);
        started.wait();
        const int toggles = int(random() % 6);
        for (int i = 0; i < toggles; ++i) {
            handle.setPaused(i % 2 == 0);
            if (random() % 2)
                std::this_thread::yield();
        }
        if (random() % 2)
            handle.setPaused(true); // a cancel must also free a paused function
        handle.cancel();
        handle.wait();
        EXPECT_FALSE(handle.isPaused());
        ended.wait(); // the function has left its loop
    }
}

} // namespace
