#include "foundation/threads/spin_lock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(SpinLockTest, GuardsAShortCriticalSectionAcrossThreads)
{
    std::atomic<uint8_t> flag{0};
    int64_t counter = 0; // unguarded except by the lock
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                SpinLockAcquire(&flag);
                ++counter;
                flag.store(0, std::memory_order_release);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, int64_t(kThreads) * kRounds);
    EXPECT_EQ(flag.load(), 0);
}

TEST(SpinLockTest, AcquiringSetsTheFlagAndWaitsForItsRelease)
{
    std::atomic<uint8_t> flag{1};
    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        SpinLockAcquire(&flag);
        acquired = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(acquired);
    flag.store(0, std::memory_order_release);
    waiter.join();
    EXPECT_TRUE(acquired);
    EXPECT_EQ(flag.load(), 1);
}

} // namespace
