#include "tests/support/real_time_check.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace {

std::mutex someMutex;
std::shared_mutex someReadWriteLock;
std::condition_variable someCondition;

void PlainLoop()
{
    volatile double sum = 0.0;
    for (int i = 0; i < 1000; ++i)
        sum = sum + i * 0.5;
}

// Volatile pointers keep the compiler from leaving out an allocation it could see through.
void CallsMalloc()
{
    void* volatile block = std::malloc(64);
    std::free(block);
}

void CallsNew()
{
    int* volatile value = new int(7);
    delete value;
}

void LocksAMutex()
{
    std::lock_guard lock(someMutex);
}

void TriesAMutex()
{
    if (someMutex.try_lock())
        someMutex.unlock();
}

void ReadsARwLock()
{
    std::shared_lock lock(someReadWriteLock);
}

void WritesARwLock()
{
    std::unique_lock lock(someReadWriteLock);
}

void TriesARwLock()
{
    if (someReadWriteLock.try_lock_shared())
        someReadWriteLock.unlock_shared();
}

// Locks the mutex and waits on the condition: two calls.
void WaitsOnACondition()
{
    std::unique_lock lock(someMutex);
    someCondition.wait_for(lock, std::chrono::milliseconds(0));
}

void WaitsOnASemaphore()
{
    sem_t semaphore;
    sem_init(&semaphore, 0, 1);
    sem_wait(&semaphore);
    sem_destroy(&semaphore);
}

struct TCheckCase
{
    const char* name;
    void (*body)();
    bool allocates;
    int64_t blockingLocks;
};

class RealTimeCheckTest : public testing::TestWithParam<TCheckCase>
{
protected:
    void SetUp() override
    {
        if (!TRealTimeCheck::available())
            GTEST_SKIP() << "the sanitizer owns the allocator and the locks";
    }
};

TEST_P(RealTimeCheckTest, CountsAllocationsAndBlockingLocksOfTheBody)
{
    const TCheckCase& c = GetParam();
    int64_t allocations = 0;
    int64_t locks = 0;
    {
        TRealTimeCheck check;
        c.body();
        allocations = check.allocations();
        locks = check.blockingLocks();
    }
    EXPECT_EQ(allocations > 0, c.allocates);
    EXPECT_EQ(locks, c.blockingLocks);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, RealTimeCheckTest,
    testing::Values(TCheckCase{"PlainLoop", PlainLoop, false, 0}, TCheckCase{"Malloc", CallsMalloc, true, 0},
                    TCheckCase{"New", CallsNew, true, 0}, TCheckCase{"Mutex", LocksAMutex, false, 1},
                    TCheckCase{"MutexTryLock", TriesAMutex, false, 0}, TCheckCase{"ReadLock", ReadsARwLock, false, 1},
                    TCheckCase{"WriteLock", WritesARwLock, false, 1},
                    TCheckCase{"ReadTryLock", TriesARwLock, false, 0},
                    TCheckCase{"ConditionWait", WaitsOnACondition, false, 2},
                    TCheckCase{"SemaphoreWait", WaitsOnASemaphore, false, 1}),
    [](const testing::TestParamInfo<TCheckCase>& info) { return std::string(info.param.name); });

TEST_F(RealTimeCheckTest, FailsTheTestWhenTheBodyAllocatesOrLocks)
{
    EXPECT_NONFATAL_FAILURE(ExpectRealTime([] { CallsNew(); }), "not real-time safe: 1 allocation(s)");
    EXPECT_NONFATAL_FAILURE(ExpectRealTime([] { LocksAMutex(); }), "0 allocation(s) and 1 blocking lock call(s)");
    ExpectRealTime([] { PlainLoop(); });
    ExpectRealTime([] { TriesAMutex(); });
}

TEST_F(RealTimeCheckTest, OtherThreadsAreNotCounted)
{
    std::atomic<int> step{0};
    std::thread other([&] {
        while (step.load() != 1)
            std::this_thread::yield();
        LocksAMutex();
        CallsNew();
        step.store(2);
    });
    int64_t allocations = 0;
    int64_t locks = 0;
    {
        TRealTimeCheck check;
        step.store(1);
        while (step.load() != 2)
            std::this_thread::yield();
        allocations = check.allocations();
        locks = check.blockingLocks();
    }
    other.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

TEST_F(RealTimeCheckTest, ChecksNest)
{
    TRealTimeCheck outer;
    {
        TRealTimeCheck inner;
        LocksAMutex();
        EXPECT_EQ(inner.blockingLocks(), 1);
    }
    LocksAMutex();
    EXPECT_EQ(outer.blockingLocks(), 2);
}

} // namespace
