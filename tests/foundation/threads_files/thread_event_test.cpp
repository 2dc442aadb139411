#include "foundation/threads_files/thread_event.h"

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace
