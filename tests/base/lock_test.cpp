#include "base/lock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Halvorn;

namespace {

bool otherThreadTries(FLock& lock)
{
    bool taken = false;
    std::thread([&] {
        taken = lock.trylock();
        if (taken)
            lock.unlock();
    }).join();
    return taken;
}

TEST(FLockTest, RecursiveOnOneThreadExclusiveAcrossThreads)
{
    FLock lock("FLock");
    lock.lock();
    lock.lock();
    EXPECT_TRUE(lock.trylock()); // the holder may take it again
    EXPECT_FALSE(otherThreadTries(lock));
    lock.unlock();
    lock.unlock();
    EXPECT_FALSE(otherThreadTries(lock));
    lock.unlock();
    EXPECT_TRUE(otherThreadTries(lock));

    {
        FGuard guard(lock);
        EXPECT_FALSE(otherThreadTries(lock));
    }
    EXPECT_TRUE(otherThreadTries(lock));
}

TEST(FLockTest, WaitingThreadGetsTheLockAfterRelease)
{
    FLock lock;
    lock.lock();
    bool entered = false;
    std::thread waiter([&] {
        lock.lock();
        entered = true;
        lock.unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(entered);
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(entered);
}

} // namespace
