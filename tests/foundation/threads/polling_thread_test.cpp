#include "foundation/threads/polling_thread.h"

#include "foundation/threads/thread_event.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The order in which poll functions were called.
struct TPollLog
{
    std::mutex mutex;
    std::vector<int> calls;

    std::function<void()> function(int id)
    {
        return [this, id] {
            std::lock_guard lock(mutex);
            calls.push_back(id);
        };
    }
    std::vector<int> taken()
    {
        std::lock_guard lock(mutex);
        return calls;
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

// Waits (bounded, against a hang) until done() holds.
template <typename Done>
bool WaitFor(Done done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Calls stop on another thread; false when it has not returned in time.
bool StopReturns(TPollingThread& thread)
{
    auto stopped = std::async(std::launch::async, [&] { thread.stop(); });
    return stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

TEST(PollingThreadTest, EveryPassCallsTheFunctionsInTheOrderTheyWereAdded)
{
    for (int64_t period : {int64_t(0), int64_t(1), int64_t(-5)}) {
        TPollLog log;
        TPollingThread thread(period);
        EXPECT_EQ(thread.name(), "Polling Thread");
        const int64_t first = thread.addPollFunction(log.function(0));
        const int64_t second = thread.addPollFunction(log.function(1));
        EXPECT_LT(first, second);
        thread.startWithPriority(2);
        ASSERT_TRUE(WaitFor([&] { return log.count() >= 6; }));
        // Added while running: joins the passes after the current one.
        thread.addPollFunction(log.function(2));
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<int> calls = log.taken();
            return std::count(calls.begin(), calls.end(), 2) >= 3;
        }));
        ASSERT_TRUE(StopReturns(thread));

        const std::vector<int> calls = log.taken();
        size_t at = 0;
        int passesWithTwo = 0;
        while (at < calls.size()) {
            ASSERT_EQ(calls[at], 0) << "pass starting at " << at;
            ASSERT_LT(at + 1, calls.size());
            ASSERT_EQ(calls[at + 1], 1);
            at += 2;
            if (at < calls.size() && calls[at] == 2) {
                ++passesWithTwo;
                ++at;
            } else {
                EXPECT_EQ(passesWithTwo, 0) << "a pass after the third function came without it";
            }
        }
        EXPECT_GE(passesWithTwo, 3) << period;
    }
}

TEST(PollingThreadTest, WithoutFunctionsTheThreadIdlesUntilStopped)
{
    TPollingThread thread(1);
    thread.startWithPriority(2);
    thread.waitUntilStarted();
    QThread::msleep(5);
    ASSERT_TRUE(StopReturns(thread));
    EXPECT_TRUE(thread.isFinished());
}

TEST(PollingThreadTest, StopWhileWaitingEndsAtOnceWithoutAnotherPass)
{
    for (int64_t period : {int64_t(3600 * 1000), std::numeric_limits<int64_t>::max()}) {
        TPollLog log;
        TPollingThread thread(period);
        thread.addPollFunction(log.function(0));
        thread.startWithPriority(2);
        thread.waitUntilStarted();
        ASSERT_TRUE(StopReturns(thread)) << period;
        EXPECT_EQ(log.count(), 0u);
    }
}

TEST(PollingThreadTest, StopDuringAPassTakesEffectAfterThatPass)
{
    for (int64_t period : {int64_t(0), int64_t(1)}) {
        TPollLog log;
        TThreadEvent entered(false, false, false);
        TPollingThread thread(period);
        // The first function holds the pass until stop has been asked for.
        thread.addPollFunction([&] {
            log.function(0)();
            entered.set();
            WaitFor([&] { return thread.stopRequested() != 0; });
        });
        thread.addPollFunction(log.function(1));
        thread.startWithPriority(2);
        entered.wait();
        ASSERT_TRUE(StopReturns(thread));
        // The held pass completes; no further pass starts.
        EXPECT_EQ(log.taken(), (std::vector<int>{0, 1})) << period;
    }
}

TEST(PollingThreadTest, AThrowingFunctionEndsThePolling)
{
    TPollLog log;
    std::atomic<int> throws{0};
    TPollingThread thread(0);
    thread.addPollFunction(log.function(0));
    thread.addPollFunction([&] {
        ++throws;
        throw std::runtime_error("poll failure");
    });
    thread.addPollFunction(log.function(2));
    thread.startWithPriority(2);
    ASSERT_TRUE(WaitFor([&] { return thread.isFinished(); }));
    EXPECT_EQ(throws.load(), 1);
    EXPECT_EQ(log.taken(), (std::vector<int>{0}));
    ASSERT_TRUE(StopReturns(thread));
}

TEST(PollingThreadTest, StopBeforeTheStartReturns)
{
    TPollingThread thread(300);
    EXPECT_EQ(thread.period(), 300);
    ASSERT_TRUE(StopReturns(thread));
}

} // namespace
