#include "base/counting_semaphore.h"
#include "base/object.h"
#include "base/system_thread_linux.h"
#include "base/thread.h"
#include "base/thread_census.h"
#include "base/thread_slot.h"
#include "tests/support/counted_fobject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sched.h>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace Halvorn;
using namespace Halvorn::Base::Thread;

namespace {

// A thread whose body the test supplies.
class TestThread : public FThread
{
public:
    template <class Body>
    explicit TestThread(Body body, uint8 waitForFinish = 0)
        : FThread(ThreadSettings {"test thread", waitForFinish, {}}), body(body)
    {
    }
    uint32 run() override { return body(*this); }
    std::function<uint32(TestThread&)> body;
};

TEST(FThreadTest, NeverStartedThreadJoinsAtOnce)
{
    TestThread thread([](TestThread&) { return 0u; });
    EXPECT_TRUE(thread.join(0));
    EXPECT_TRUE(thread.join(-1));
    EXPECT_EQ(thread.getHandle(), nullptr);
    EXPECT_EQ(std::string(thread.getName().narrowText()), "test thread");
    thread.terminate(); // nothing to stop
}

TEST(FThreadTest, RunsItsBodyAndReportsTheExitCode)
{
    std::atomic<bool> wasCurrent {false};
    TestThread thread([&](TestThread& self) {
        wasCurrent = self.isCurrentThread();
        return 42u;
    });
    EXPECT_EQ(thread.start(), 1u);
    EXPECT_NE(thread.getThreadId(), 0u);
    EXPECT_EQ(thread.start(), 0xFFFFFFFFu); // one system thread per object
    EXPECT_TRUE(thread.join(-1));
    EXPECT_TRUE(wasCurrent);
    EXPECT_FALSE(thread.isCurrentThread());
    EXPECT_EQ(thread.exitCode(), 42u);
    thread.terminate(); // after a successful join it only releases the handle
    EXPECT_EQ(thread.getHandle(), nullptr);
}

TEST(FThreadTest, JoinTimesOutWhileRunning)
{
    CountingSemaphore go(0);
    TestThread thread([&](TestThread&) {
        go.wait(-1);
        return 0u;
    }, 1);
    thread.start();
    EXPECT_FALSE(thread.join(20));
    go.release(1);
    EXPECT_TRUE(thread.join(-1)); // with wait-for-finish: ends once run has returned
    EXPECT_TRUE(thread.join(0));
}

TEST(FThreadTest, PriorityLevelsFollowTheProcessClass)
{
    struct Case
    {
        uint32 processClass;
        int32 priorities[6];
    } cases[] = {
        {kNormalPriorityClass, {-15, -1, 0, 1, 2, 15}},
        {kHighPriorityClass, {-15, -2, -1, 0, 1, 15}},
        {kBelowNormalPriorityClass, {-15, -2, -1, 0, 1, 15}},
    };
    for (const Case& c : cases) {
        setProcessPriorityClass(c.processClass);
        for (int32 level = 0; level < 6; ++level)
            EXPECT_EQ(FThread::systemPriorityForLevel(level), c.priorities[level])
                << "class " << c.processClass << " level " << level;
    }
    EXPECT_TRUE(setProcessPriorityHigh(true));
    EXPECT_EQ(processPriorityClass(), kHighPriorityClass);
    EXPECT_EQ(FThread::systemPriorityForLevel(4), kPriorityAboveNormal);
    EXPECT_EQ(FThread::systemPriorityForLevel(2), kPriorityBelowNormal);
    EXPECT_TRUE(setProcessPriorityAboveNormal(false));
    EXPECT_EQ(processPriorityClass(), kBelowNormalPriorityClass);
    EXPECT_TRUE(setProcessPriorityHigh(false));
    EXPECT_EQ(processPriorityClass(), kNormalPriorityClass);
    EXPECT_FALSE(setProcessPriorityBoost(true));
}

TEST(FThreadTest, PriorityIsStoredBeforeStartAndAppliedByIt)
{
    std::atomic<int> nice {-100};
    TestThread thread([&](TestThread&) {
        nice = getpriority(PRIO_PROCESS, 0);
        return 0u;
    });
    EXPECT_TRUE(thread.setPriority(1)); // below normal in a normal class process
    EXPECT_EQ(thread.getPriority(), 1);
    thread.start();
    thread.join(-1);
    EXPECT_EQ(nice, niceValueForPriority(kPriorityBelowNormal));
}

TEST(SystemPriorityTest, LinuxSchedulingOfEachStep)
{
    struct Case
    {
        int32 priority;
        int32 nice;
    } cases[] = {{-2, 10}, {-1, 5}, {0, 0}, {1, -5}, {2, -10}};
    for (const Case& c : cases)
        EXPECT_EQ(niceValueForPriority(c.priority), c.nice) << c.priority;

    // Raising needs rights this process may not have: a refusal is not a failure.
    std::thread([] {
        const uint32 self = currentSystemThreadId();
        EXPECT_TRUE(applyThreadPriority(self, kPriorityTimeCritical));
        EXPECT_TRUE(applyThreadPriority(self, kPriorityHighest));
        EXPECT_TRUE(applyThreadPriority(self, kPriorityLowest));
        EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
        EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 10);
        EXPECT_TRUE(applyThreadPriority(self, kPriorityIdle));
        EXPECT_EQ(sched_getscheduler(0), SCHED_IDLE);
    }).join();
    EXPECT_FALSE(applyThreadPriority(0x7FFFFFF0u, kPriorityNormal)); // no such thread
}

TEST(FThreadTest, ExceptionHookDecides)
{
    ThreadExceptionHook saved = threadExceptionHook();
    threadExceptionHook() = [](const std::exception_ptr* exception) { return exception && *exception; };
    TestThread thread([](TestThread&) -> uint32 { throw std::runtime_error("from run"); });
    thread.start();
    EXPECT_TRUE(thread.join(-1));
    EXPECT_EQ(thread.exitCode(), 0u);
    threadExceptionHook() = saved;
}

TEST(FThreadTest, UnhandledExceptionReachesTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TestThread thread([](TestThread&) -> uint32 { throw std::runtime_error("from run"); });
            thread.start();
            thread.join(-1);
        },
        "from run");
}

TEST(FThreadTest, ThreadValuesAreReleasedAfterRun)
{
    int32 slot = 0;
    ASSERT_TRUE(ThreadSlot::allocateInto(slot));
    std::atomic<int> destroyed {0};
    TestThread thread([&](TestThread&) {
        auto* value = new Counted(&destroyed);
        ThreadSlot::setValue(slot, value);
        value->release();
        return destroyed.load() == 0 ? 0u : 1u;
    });
    thread.start();
    thread.join(-1);
    EXPECT_EQ(thread.exitCode(), 0u);
    EXPECT_EQ(destroyed, 1);
    ThreadSlot::free(slot);
}

class Observer : public IThreadObserver
{
public:
    void threadCreated(FThreadBase* thread) override { created.push_back(thread); }
    void threadDestroyed(FThreadBase* thread) override { destroyed.push_back(thread); }
    std::vector<FThreadBase*> created;
    std::vector<FThreadBase*> destroyed;
};

TEST(FThreadTest, ObserverSeesCreationAndDestruction)
{
    Observer observer;
    FThread::setThreadObserver(&observer);
    FThreadBase* address = nullptr;
    {
        TestThread thread([](TestThread&) { return 0u; });
        address = &thread;
    }
    FThread::setThreadObserver(nullptr);
    EXPECT_EQ(observer.created, (std::vector<FThreadBase*> {address}));
    EXPECT_EQ(observer.destroyed, (std::vector<FThreadBase*> {address}));
}

TEST(FThreadTest, AffinityPinsAndRestores)
{
    cpu_set_t processSet;
    ASSERT_EQ(sched_getaffinity(0, sizeof(processSet), &processSet), 0);
    int firstCpu = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && firstCpu < 0; ++cpu)
        if (CPU_ISSET(cpu, &processSet))
            firstCpu = cpu;
    ASSERT_GE(firstCpu, 0);

    CountingSemaphore go(0);
    std::atomic<int> cpuCountInside {0};
    TestThread thread([&](TestThread&) {
        go.wait(-1);
        cpu_set_t set;
        sched_getaffinity(0, sizeof(set), &set);
        cpuCountInside = CPU_COUNT(&set);
        go.wait(-1);
        return 0u;
    });
    EXPECT_FALSE(thread.applyAffinity()); // not started
    thread.start();
    thread.setAffinity(1, firstCpu);
    EXPECT_TRUE(thread.applyAffinity());
    go.release(1);
    // Wait until the thread has looked.
    while (cpuCountInside == 0)
        sched_yield();
    EXPECT_EQ(cpuCountInside, 1);

    thread.setAffinity(0, -1);
    EXPECT_TRUE(thread.applyAffinity());
    cpu_set_t restored;
    sched_getaffinity(static_cast<pid_t>(thread.getThreadId()), sizeof(restored), &restored);
    EXPECT_EQ(CPU_COUNT(&restored), std::min(CPU_COUNT(&processSet), 64));

    // Index 70 is processor 6 of group 1: only a machine with that processor accepts it.
    if (!CPU_ISSET(70, &processSet)) {
        EXPECT_NE(thread.applyAffinity(1, 70), 0u);
    }
    thread.setAffinity(7, 0);
    EXPECT_FALSE(thread.applyAffinity());
    go.release(1);
    thread.join(-1);
}

TEST(ThreadCensusTest, FindsNewThreadsUpToThirtyTwo)
{
    auto census = std::make_unique<ThreadCensus>();
    census->clear();
    ASSERT_TRUE(census->takeSnapshot());
    EXPECT_GE(census->count, 1);

    CountingSemaphore done(0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] { done.wait(-1); });
    census->findNewThreads();
    EXPECT_EQ(census->newCount, 3);
    EXPECT_NE(census->openNewThread(0), 0u);
    EXPECT_EQ(census->openNewThread(3), 0u);
    EXPECT_EQ(census->openNewThread(-1), 0u);

    for (int i = 0; i < 40; ++i)
        threads.emplace_back([&] { done.wait(-1); });
    census->findNewThreads();
    EXPECT_EQ(census->newCount, 32);
    done.release(static_cast<int32>(threads.size()));
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace
