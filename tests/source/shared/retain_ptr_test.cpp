#include "source/shared/maybe_owned.h"
#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"
#include "source/shared/shared_record.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> destroyed{0};

class TCounted : public TRefCounted<TAtomicReferenceCounter>
{
public:
    virtual ~TCounted() { destroyed.fetch_add(1); }
};

class TDerivedCounted final : public TCounted
{
};

class RetainPtrTest : public ::testing::Test
{
protected:
    void SetUp() override { destroyed = 0; }
};

TEST_F(RetainPtrTest, NullHandlesDoNothing)
{
    TRetainPtr<TCounted> empty;
    TRetainPtr<TCounted> fromNull(static_cast<TCounted*>(nullptr));
    TRefCounted<>::release(static_cast<TCounted*>(nullptr));
    empty.reset();
    EXPECT_FALSE(empty);
    EXPECT_FALSE(fromNull);
    EXPECT_EQ(destroyed, 0);
}

TEST_F(RetainPtrTest, CountsFollowTheHandles)
{
    auto* object = new TCounted;
    EXPECT_EQ(object->referenceCount(), 0);
    {
        TRetainPtr<TCounted> first(object);
        EXPECT_EQ(object->referenceCount(), 1);
        TRetainPtr<TCounted> second = first;
        EXPECT_EQ(object->referenceCount(), 2);
        TRetainPtr<TCounted> moved = std::move(second);
        EXPECT_FALSE(second);
        EXPECT_EQ(object->referenceCount(), 2);
        // Assigning the object a handle already holds changes nothing.
        first = object;
        first = first;
        EXPECT_EQ(object->referenceCount(), 2);
        TRetainPtr<TCounted> copy = TRetainPtr<TCounted>::copyOut(first);
        EXPECT_EQ(object->referenceCount(), 3);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RetainPtrTest, AssignmentReleasesTheOldObjectAfterStoringTheNew)
{
    TRetainPtr<TCounted> a(new TCounted);
    TRetainPtr<TCounted> b(new TDerivedCounted);
    a = std::move(b);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(b);
    a = nullptr;
    EXPECT_EQ(destroyed, 2);
}

TEST_F(RetainPtrTest, AdoptAndDetachHandOverAReferenceWithoutCounting)
{
    auto* object = new TCounted;
    object->retain();
    TRetainPtr<TCounted> adopted = TRetainPtr<TCounted>::adopt(object);
    EXPECT_EQ(object->referenceCount(), 1);
    TCounted* raw = adopted.detach();
    EXPECT_EQ(raw->referenceCount(), 1);
    TRefCounted<>::release(raw);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RetainPtrTest, LastReleasesOnTwoThreadsDestroyOnce)
{
    for (int round = 0; round < 100; ++round) {
        TRetainPtr<TCounted> first(new TCounted);
        TRetainPtr<TCounted> second = first;
        std::atomic<bool> go{false};
        std::thread a([&] {
            while (!go)
                std::this_thread::yield();
            first.reset();
        });
        std::thread b([&] {
            while (!go)
                std::this_thread::yield();
            second.reset();
        });
        go = true;
        a.join();
        b.join();
    }
    EXPECT_EQ(destroyed, 100);
}

TEST(SharedRecordTest, SharedNullSurvivesBalancedUse)
{
    SharedRecord* null = SharedRecord::sharedNull();
    EXPECT_EQ(null, SharedRecord::sharedNull());
    EXPECT_EQ(null->length, 0);
    const int32_t before = null->refCount.load();
    EXPECT_GE(before, 2);
    {
        TRetainPtr<SharedRecord> a(null);
        TRetainPtr<SharedRecord> b(null);
        EXPECT_EQ(null->refCount.load(), before + 2);
    }
    EXPECT_EQ(null->refCount.load(), before);
}

TEST(SharedRecordTest, CreatedRecordsCarryTheirPayloadAndAreFreedAtZero)
{
    SharedRecord* record = SharedRecord::create(3, 3);
    EXPECT_EQ(record->refCount.load(), 0);
    EXPECT_EQ(record->length, 3);
    record->payload()[0] = 7;
    record->payload()[2] = 9;
    TRetainPtr<SharedRecord> held(record);
    TRetainPtr<SharedRecord> other = held;
    EXPECT_EQ(record->refCount.load(), 2);
    EXPECT_EQ(other->payload()[2], 9);
    // Freed by the last release; the sanitizer build checks that it is freed once.
}

TEST_F(RetainPtrTest, StrictHandleCountsAsTheOrdinaryOne)
{
    TStrictRetainPtr<TCounted> made(new TCounted);
    EXPECT_EQ(made->referenceCount(), 1);
    TRetainPtr<TCounted> kept = made;
    EXPECT_EQ(kept->referenceCount(), 2);
    made.reset();
    kept.reset();
    EXPECT_EQ(destroyed, 1);
}

// Deletes only what it owns; a move hands the ownership on.
TEST_F(RetainPtrTest, MaybeOwnedDeletesOnlyWhatItOwns)
{
    TCounted borrowed;
    {
        TMaybeOwned<TCounted> notOwned(&borrowed, false);
        TMaybeOwned<TCounted> owned(new TDerivedCounted, true);
        TMaybeOwned<TCounted> moved(std::move(owned));
        EXPECT_EQ(owned.get(), nullptr);
        EXPECT_FALSE(owned.owns());
        EXPECT_TRUE(moved.owns());
    }
    EXPECT_EQ(destroyed, 1);
}

} // namespace
