#include "base/atomics.h"
#include "base/int_list.h"
#include "base/object.h"
#include "base/read_write_lock.h"
#include "base/semaphore.h"
#include "base/thread_slot.h"
#include "tests/support/counted_fobject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Halvorn;
using namespace Halvorn::Base::Thread;

namespace {

std::mutex gCodesMutex;
std::vector<int32> gCodes;

void recordLockError(int32 code)
{
    std::lock_guard<std::mutex> guard(gCodesMutex);
    gCodes.push_back(code);
}

// Records lock errors instead of ending the process; misuse cases run on their own
// thread, so that its lock records end with it.
class ReadWriteLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCodes.clear();
        setLockErrorHandler(recordLockError);
    }
    void TearDown() override { setLockErrorHandler(nullptr); }

    static std::vector<int32> codes()
    {
        std::lock_guard<std::mutex> guard(gCodesMutex);
        return gCodes;
    }

    template <class F>
    static void onOwnThread(F f)
    {
        std::thread thread(f);
        thread.join();
    }

    // Whether another thread could take the lock exclusively right now (and give it back).
    static bool otherThreadCanWrite(ReadWriteLock& lock)
    {
        bool acquired = false;
        onOwnThread([&] {
            acquired = lock.tryLockExclusive();
            if (acquired)
                lock.unlockExclusive();
        });
        return acquired;
    }

    static bool otherThreadCanRead(ReadWriteLock& lock)
    {
        bool acquired = false;
        onOwnThread([&] {
            acquired = lock.tryLockShared();
            if (acquired)
                lock.unlockShared();
        });
        return acquired;
    }
};

TEST_F(ReadWriteLockTest, RecursiveSharedTakesTheSystemLockOnce)
{
    ReadWriteLock lock;
    ASSERT_TRUE(lock.isValid());
    onOwnThread([&] {
        lock.lockShared();
        lock.lockShared();
        EXPECT_FALSE(otherThreadCanWrite(lock));
        EXPECT_TRUE(otherThreadCanRead(lock));
        lock.unlockShared();
        EXPECT_FALSE(otherThreadCanWrite(lock));
        lock.unlockShared();
        EXPECT_TRUE(otherThreadCanWrite(lock));
    });
    EXPECT_TRUE(codes().empty());
}

TEST_F(ReadWriteLockTest, ExclusiveThenSharedOnOneThread)
{
    ReadWriteLock lock;
    onOwnThread([&] {
        lock.lockExclusive();
        lock.lockShared(); // counted, not taken again
        EXPECT_FALSE(otherThreadCanRead(lock));
        lock.unlockShared();
        EXPECT_FALSE(otherThreadCanRead(lock));
        EXPECT_TRUE(lock.tryLockExclusive()); // recursive
        lock.unlockExclusive();
        lock.unlockExclusive();
        EXPECT_TRUE(otherThreadCanRead(lock));
    });
    EXPECT_TRUE(codes().empty());
}

TEST_F(ReadWriteLockTest, MisuseIsReported)
{
    struct Case
    {
        const char* name;
        void (*steps)(ReadWriteLock* locks);
        std::vector<int32> expected;
    } cases[] = {
        {"shared then exclusive",
         [](ReadWriteLock* locks) {
             locks[0].lockShared();
             locks[0].lockExclusive();
             locks[0].unlockShared();
         },
         {kSharedToExclusive}},
        {"release twice",
         [](ReadWriteLock* locks) {
             locks[0].lockShared();
             locks[0].unlockShared();
             locks[0].unlockShared();
         },
         {kLockMisuse}},
        {"release of a lock not held",
         [](ReadWriteLock* locks) {
             locks[0].lockShared();
             locks[1].unlockShared();
             locks[0].unlockShared();
         },
         {kLockMisuse}},
        {"release out of order",
         [](ReadWriteLock* locks) {
             locks[0].lockShared();
             locks[1].lockShared();
             locks[0].unlockShared();
             locks[1].unlockShared();
         },
         {kLockMisuse}},
        {"release in the other mode",
         [](ReadWriteLock* locks) {
             locks[0].lockExclusive();
             locks[0].unlockShared();
         },
         {kLockMisuse}},
        {"seventeen locks",
         [](ReadWriteLock* locks) {
             for (int i = 0; i < 17; ++i)
                 locks[i].lockShared();
             for (int i = 15; i >= 0; --i)
                 locks[i].unlockShared();
         },
         {kTooManyLocks}},
    };
    for (const Case& c : cases) {
        gCodes.clear();
        auto locks = std::make_unique<ReadWriteLock[]>(17);
        onOwnThread([&] { c.steps(locks.get()); });
        EXPECT_EQ(codes(), c.expected) << c.name;
    }
}

TEST_F(ReadWriteLockTest, TryExclusiveWhileHoldingSharedIsQuiet)
{
    ReadWriteLock lock;
    onOwnThread([&] {
        lock.lockShared();
        EXPECT_FALSE(lock.tryLockExclusive());
        EXPECT_TRUE(lock.tryLockShared());
        lock.unlockShared();
        lock.unlockShared();
    });
    EXPECT_TRUE(codes().empty());
}

TEST_F(ReadWriteLockTest, FailedTryLeavesNoRecord)
{
    ReadWriteLock lock;
    std::atomic<bool> held {false};
    std::atomic<bool> done {false};
    std::thread writer([&] {
        lock.lockExclusive();
        held = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.unlockExclusive();
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    onOwnThread([&] {
        EXPECT_FALSE(lock.tryLockShared());
        EXPECT_FALSE(lock.tryLockExclusive());
        done = true;
        lock.lockShared(); // waits for the writer; a stale record would make this a no-op
        EXPECT_FALSE(otherThreadCanWrite(lock));
        lock.unlockShared();
    });
    writer.join();
    EXPECT_TRUE(codes().empty());
}

TEST_F(ReadWriteLockTest, FallbackFormSharesAndExcludes)
{
    ReadWriteLock lock(false);
    ASSERT_TRUE(lock.isValid());
    EXPECT_FALSE(lock.tryLockShared());
    EXPECT_FALSE(lock.tryLockExclusive());

    lock.lockShared();
    lock.lockShared();
    std::atomic<bool> writing {false};
    std::thread writer([&] {
        lock.lockExclusive();
        writing = true;
        lock.unlockExclusive();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(writing);
    lock.unlockShared();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(writing);
    lock.unlockShared();
    writer.join();
    EXPECT_TRUE(writing);
    EXPECT_TRUE(codes().empty());
}

TEST(LockErrorHandlerTest, DefaultHandlerEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ReadWriteLock lock;
            lock.unlockShared();
        },
        "");
    EXPECT_NE(setLockErrorHandler(nullptr), nullptr);
}

TEST(ThreadSlotTest, ValuesAreCountedAndReleasedPerThread)
{
    int32 slot = 0;
    ThreadSlot::init(slot);
    ASSERT_TRUE(ThreadSlot::allocateInto(slot));
    ASSERT_NE(slot, 0);
    const int32 registered = ThreadSlot::registeredCount();

    std::atomic<int> destroyed {0};
    auto* value = new Counted(&destroyed);
    std::thread([&] {
        EXPECT_EQ(ThreadSlot::getValue(slot), nullptr);
        EXPECT_TRUE(ThreadSlot::setValue(slot, value));
        EXPECT_EQ(value->getRefCount(), 2);
        EXPECT_TRUE(ThreadSlot::setValue(slot, value)); // the same value again keeps it alive
        EXPECT_EQ(value->getRefCount(), 2);
        EXPECT_EQ(ThreadSlot::getValue(slot), value);
        ThreadSlot::releaseThreadValues();
        EXPECT_EQ(ThreadSlot::getValue(slot), nullptr);
        EXPECT_EQ(value->getRefCount(), 1);
        // A value still held when a thread ends is released as well.
        ThreadSlot::setValue(slot, value);
    }).join();
    EXPECT_EQ(value->getRefCount(), 1);
    EXPECT_EQ(ThreadSlot::getValue(slot), nullptr); // the main thread has its own value
    value->release();
    EXPECT_EQ(destroyed, 1);

    ThreadSlot::free(slot);
    EXPECT_EQ(ThreadSlot::registeredCount(), registered - 1);
    EXPECT_FALSE(ThreadSlot::setValue(0, nullptr));
    int32* heapSlot = ThreadSlot::allocate();
    ASSERT_NE(heapSlot, nullptr);
    ThreadSlot::free(heapSlot);
    delete heapSlot;
}

TEST(ThreadSlotTest, ReleasingWithAnEmptyRegistryDoesNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool empty = ThreadSlot::registeredCount() == 0;
            ThreadSlot::releaseThreadValues();
            std::_Exit(empty ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(IntListTest, GrowthFollowsTheDelta)
{
    struct Case
    {
        int32 delta;
        std::vector<int32> capacities; // after each of 41 adds, sampled at 1, 10, 11, 21, 41
    } cases[] = {
        {10, {10, 10, 20, 30, 50}},
        {-1, {10, 10, 20, 40, 80}},
        {4, {4, 12, 12, 24, 44}},
    };
    for (const Case& c : cases) {
        IntList list(c.delta);
        EXPECT_EQ(list.capacity(), 0);
        std::vector<int32> sampled;
        for (int32 i = 1; i <= 41; ++i) {
            list.add(i);
            if (i == 1 || i == 10 || i == 11 || i == 21 || i == 41)
                sampled.push_back(list.capacity());
        }
        EXPECT_EQ(sampled, c.capacities) << "delta " << c.delta;
    }
}

TEST(IntListTest, LookUpsAndRemoval)
{
    IntList list(10, -99);
    EXPECT_TRUE(list.isEmpty());
    for (int32 value : {5, 7, 5, 9})
        list.add(value);
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.at(2), 5);
    EXPECT_EQ(list.at(4), -99);
    EXPECT_EQ(list.at(-1), -99);
    EXPECT_EQ(list.find(7), 7);
    EXPECT_EQ(list.find(8), -99);
    EXPECT_EQ(list.indexOf(9), 3);
    EXPECT_EQ(list.indexOf(8), -1);
    EXPECT_EQ(list.occurrences(5), 2);
    EXPECT_EQ(list.insertionPosition(), 4);
    EXPECT_TRUE(list.remove(5)); // the first occurrence
    EXPECT_EQ(list.at(0), 7);
    EXPECT_EQ(list.at(1), 5);
    EXPECT_TRUE(list.removeAtIndex(2));
    EXPECT_FALSE(list.removeAtIndex(2));
    EXPECT_FALSE(list.remove(42));

    std::unique_ptr<IntListIterator> it(list.newIterator());
    std::vector<int32> seen;
    while (!it->isDone())
        seen.push_back(it->next());
    EXPECT_EQ(seen, (std::vector<int32> {7, 5}));
    it->last();
    EXPECT_EQ(it->previous(), 5);
    EXPECT_EQ(it->current(), 7);
    EXPECT_TRUE(list.removeAt(*it));
    EXPECT_EQ(list.count(), 1);

    list.removeAll();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.capacity(), 10);
    std::unique_ptr<IntList> fresh(list.newEmpty());
    EXPECT_TRUE(fresh->isEmpty());
    EXPECT_EQ(fresh->getNullElement(), -99);
}

TEST(SemaphoreTest, WaitReleaseAndTimeouts)
{
    SemaphoreHandle semaphore = nullptr;
    createSemaphore(semaphore, 1, "unused name");
    ASSERT_TRUE(isValid(semaphore));
    EXPECT_TRUE(waitSemaphore(semaphore, 0));
    EXPECT_FALSE(waitSemaphore(semaphore, 10));
    releaseSemaphore(semaphore, 2);
    EXPECT_TRUE(waitSemaphore(semaphore, -1));
    EXPECT_TRUE(waitSemaphore(semaphore, 0));
    EXPECT_FALSE(waitSemaphore(semaphore, 0));

    std::thread releaser([&] {
        sleepMs(20);
        releaseSemaphore(semaphore, 1);
    });
    EXPECT_TRUE(waitSemaphore(semaphore, 5000));
    releaser.join();
    closeSemaphore(semaphore);
    EXPECT_FALSE(isValid(semaphore));
    EXPECT_FALSE(waitSemaphore(semaphore, 0));

    SemaphoreHandle refused = nullptr;
    createSemaphore(refused, -1, nullptr);
    EXPECT_FALSE(isValid(refused));
}

TEST(AtomicsTest, ResultsBeforeAndAfter)
{
    int32 value = 5;
    EXPECT_EQ(atomicIncrement(value), 5);
    EXPECT_EQ(atomicDecrement(value), 6);
    EXPECT_EQ(atomicAdd(value, 10), 5);
    EXPECT_EQ(atomicAddFetch(value, -3), 12);
    int32 expected = 11;
    EXPECT_FALSE(atomicCompareExchange(value, expected, 1));
    EXPECT_EQ(expected, 12);
    EXPECT_TRUE(atomicCompareExchange(value, expected, 1));
    EXPECT_EQ(value, 1);
    int a = 0;
    int b = 0;
    int* pointer = nullptr;
    int* expectedPointer = nullptr;
    EXPECT_TRUE(atomicCompareExchangePointer(pointer, expectedPointer, &a));
    EXPECT_FALSE(atomicCompareExchangePointer(pointer, expectedPointer, &b));
    EXPECT_EQ(expectedPointer, &a);
}

} // namespace
