#include "foundation/threads/thread_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

namespace {

TEST(ThreadEventTest, InitialStateAndReset)
{
    TThreadEvent set(true, false, false);
    set.wait(); // returns at once
    EXPECT_TRUE(set.isSet());
    set.reset();
    EXPECT_FALSE(set.isSet());
}

TEST(ThreadEventTest, AutoResetClearsOnWait)
{
    for (bool unlockFirst : {false, true}) {
        TThreadEvent autoReset(true, true, unlockFirst);
        autoReset.wait();
        EXPECT_FALSE(autoReset.isSet());
        TThreadEvent manual(true, false, unlockFirst);
        manual.wait();
        EXPECT_TRUE(manual.isSet());
    }
}

TEST(ThreadEventTest, SetWakesEveryWaiter)
{
    TThreadEvent event(false, false, false);
    std::atomic<int> woken{0};
    std::thread a([&] { event.wait(); ++woken; });
    std::thread b([&] { event.wait(); ++woken; });
    event.set();
    a.join();
    b.join();
    EXPECT_EQ(woken, 2);
}

// Sleeps long enough for a blocked waiter to have run had it been released.
void GiveWaitersTime()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(ThreadEventTest, ManualResetReleasesPresentAndFutureWaitersUntilReset)
{
    TThreadEvent event(false, false, false);
    std::atomic<int> woken{0};
    std::thread present([&] { event.wait(); ++woken; });
    event.set();
    present.join();
    for (int i = 0; i < 3; ++i) {
        std::thread future([&] { event.wait(); ++woken; });
        future.join();
    }
    EXPECT_EQ(woken, 4);
    event.reset();
    EXPECT_FALSE(event.waitFor(0));
}

TEST(ThreadEventTest, AutoResetReleasesExactlyOneWaiterPerSet)
{
    for (bool unlockFirst : {false, true}) {
        TThreadEvent event(false, true, unlockFirst);
        std::atomic<int> woken{0};
        std::thread a([&] { event.wait(); ++woken; });
        std::thread b([&] { event.wait(); ++woken; });
        event.set();
        GiveWaitersTime();
        EXPECT_EQ(woken, 1) << "unlockBeforeNotify " << unlockFirst;
        EXPECT_FALSE(event.isSet());
        event.set();
        a.join();
        b.join();
        EXPECT_EQ(woken, 2);
        EXPECT_FALSE(event.isSet());
    }
}

TEST(ThreadEventTest, SettingASetEventAddsNoSecondRelease)
{
    TThreadEvent event(false, true, false);
    event.set();
    event.set();
    EXPECT_TRUE(event.waitFor(0));
    EXPECT_FALSE(event.waitFor(0));
}

TEST(ThreadEventTest, SetOneWakesOneWaiterOfAnAutoResetEvent)
{
    TThreadEvent event(false, true, false);
    std::atomic<int> woken{0};
    std::thread a([&] { event.wait(); ++woken; });
    std::thread b([&] { event.wait(); ++woken; });
    event.setOne();
    GiveWaitersTime();
    EXPECT_EQ(woken, 1);
    event.setOne();
    a.join();
    b.join();
    EXPECT_EQ(woken, 2);
}

struct TWaitForCase
{
    const char* name;
    bool initiallySet;
    bool autoReset;
    int64_t milliseconds;
    bool expectedResult;
    bool expectedStateAfter;
};

TEST(ThreadEventTest, WaitForReturnsTheStateAndClearsAnAutoResetEvent)
{
    constexpr int64_t kForever = std::numeric_limits<int64_t>::max();
    const TWaitForCase cases[] = {
        {"clear, 0 ms", false, false, 0, false, false},
        {"clear, negative", false, true, -5, false, false},
        {"clear, 20 ms", false, false, 20, false, false},
        {"set manual, 0 ms", true, false, 0, true, true},
        {"set auto, 0 ms", true, true, 0, true, false},
        {"set auto, longest wait", true, true, kForever, true, false},
        {"set manual, longest wait", true, false, kForever, true, true},
    };
    for (const TWaitForCase& c : cases) {
        TThreadEvent event(c.initiallySet, c.autoReset, false);
        EXPECT_EQ(event.waitFor(c.milliseconds), c.expectedResult) << c.name;
        EXPECT_EQ(event.isSet(), c.expectedStateAfter) << c.name;
    }
}

TEST(ThreadEventTest, WaitForWithTheLongestTimeEndsWhenSetFromAnotherThread)
{
    TThreadEvent event(false, true, true);
    std::thread setter([&] {
        GiveWaitersTime();
        event.set();
    });
    EXPECT_TRUE(event.waitFor(std::numeric_limits<int64_t>::max()));
    setter.join();
    EXPECT_FALSE(event.isSet());
}

TEST(ThreadEventTest, SetToSetsOrResets)
{
    TThreadEvent event(false, false, false);
    event.setTo(true);
    EXPECT_TRUE(event.isSet());
    event.setTo(false);
    EXPECT_FALSE(event.isSet());
}

TEST(ThreadEventTest, EventsOccupyWholeCacheLines)
{
    EXPECT_EQ(alignof(TThreadEvent), 64u);
    EXPECT_EQ(sizeof(TThreadEvent) % 64, 0u);
    auto* event = new TThreadEvent(false, false, false);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(event) % 64, 0u);
    delete event;
}

} // namespace
