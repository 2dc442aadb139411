#include "base/system_thread_linux.h"
#include "base/timer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>

#include <atomic>
#include <thread>

using namespace Halvorn;

namespace {

// Counts ticks and where they arrive; can stop its own timer.
class Ticks : public ITimerCallback
{
public:
    void onTimer(Timer* timer) override
    {
        ++count;
        lastThread = Base::Thread::currentSystemThreadId();
        lastTimer = timer;
        if (releaseOnTick) {
            timer->release();
            releaseOnTick = false;
        }
    }
    std::atomic<int> count {0};
    std::atomic<uint32> lastThread {0};
    Timer* lastTimer = nullptr;
    bool releaseOnTick = false;
};

// Runs the calling thread's event loop until `done` or the time is up.
template <class Done>
void spinUntil(Done done, int maxMs = 2000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < maxMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

TEST(TimerTest, FiresOnTheCreatingThread)
{
    Ticks ticks;
    Timer* timer = Timer::create(&ticks, 5);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isRunning());
    spinUntil([&] { return ticks.count >= 3; });
    EXPECT_GE(ticks.count, 3);
    EXPECT_EQ(ticks.lastThread, Base::Thread::currentSystemThreadId());
    EXPECT_EQ(ticks.lastTimer, timer);
    EXPECT_EQ(timer->release(), 0u);
    const int count = ticks.count;
    spinFor(30);
    EXPECT_EQ(ticks.count, count);
}

TEST(TimerTest, FiresOnAnotherEventLoopThread)
{
    Ticks ticks;
    std::atomic<uint32> threadId {0};
    QThread* thread = QThread::create([&] {
        threadId = Base::Thread::currentSystemThreadId();
        Timer* timer = Timer::create(&ticks, 5);
        if (!timer)
            return;
        QEventLoop loop;
        while (ticks.count < 3)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        timer->release();
    });
    thread->start();
    ASSERT_TRUE(thread->wait(5000));
    delete thread;
    EXPECT_GE(ticks.count, 3);
    EXPECT_EQ(ticks.lastThread, threadId);
    EXPECT_NE(threadId, Base::Thread::currentSystemThreadId());
}

TEST(TimerTest, ThreadWithoutEventLoopGetsNoTimer)
{
    Ticks ticks;
    Timer* timer = reinterpret_cast<Timer*>(1);
    std::thread([&] { timer = Timer::create(&ticks, 5); }).join();
    EXPECT_EQ(timer, nullptr);

    Timer embedded(&ticks, 5);
    EXPECT_TRUE(embedded.isRunning());
    embedded.stop();
    EXPECT_FALSE(embedded.isRunning());
    embedded.stop(); // stopping a stopped timer does nothing
}

TEST(TimerTest, SuspendedTicksAreLostNotQueued)
{
    Ticks ticks;
    Timer* timer = Timer::create(&ticks, 5);
    ASSERT_NE(timer, nullptr);
    bool previous = false;
    suspendTimers(previous);
    EXPECT_TRUE(previous);
    spinFor(60);
    EXPECT_EQ(ticks.count, 0);
    bool nested = true;
    suspendTimers(nested);
    EXPECT_FALSE(nested);
    restoreTimers(nested);
    restoreTimers(previous);
    spinUntil([&] { return ticks.count >= 1; });
    EXPECT_GE(ticks.count, 1);
    EXPECT_LE(ticks.count, 3); // no burst of the lost ticks
    timer->release();
}

TEST(TimerTest, LastStopDeletesTheListAndNextCreateMakesOne)
{
    ASSERT_FALSE(Timer::hasTimerList());
    Ticks ticks;
    Timer* first = Timer::create(&ticks, 50);
    Timer* second = Timer::create(&ticks, 50);
    EXPECT_TRUE(Timer::hasTimerList());
    first->release();
    EXPECT_TRUE(Timer::hasTimerList());
    second->release();
    EXPECT_FALSE(Timer::hasTimerList());
    Timer* third = Timer::create(&ticks, 50);
    EXPECT_TRUE(Timer::hasTimerList());
    third->release();
    EXPECT_FALSE(Timer::hasTimerList());
}

TEST(TimerTest, CallbackMayReleaseItsOwnTimer)
{
    Ticks ticks;
    ticks.releaseOnTick = true;
    ASSERT_NE(Timer::create(&ticks, 5), nullptr);
    spinUntil([&] { return ticks.count >= 1; });
    spinFor(30);
    EXPECT_EQ(ticks.count, 1);
    EXPECT_FALSE(Timer::hasTimerList());
}

TEST(TickTest, ProgramTicksStartNearZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(programTicks() < 10000 ? 0 : 1), ::testing::ExitedWithCode(0), "");
    const uint64 before = systemTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(systemTicks() - before, 19u);
}

} // namespace
