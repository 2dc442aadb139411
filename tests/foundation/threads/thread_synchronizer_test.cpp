#include "foundation/threads/thread_synchronizer.h"

#include <QtCore/QRecursiveMutex>

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace {

// Counts its own destruction, so a test sees which release freed it.
class TCountedSynchronizer : public TThreadSynchronizer
{
public:
    explicit TCountedSynchronizer(int& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~TCountedSynchronizer() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

struct TReleaseOrder
{
    const char* name;
    int firstSide;
    int secondSide;
};

class ReleaseSynchronizerTest : public ::testing::TestWithParam<TReleaseOrder>
{
};

TEST_P(ReleaseSynchronizerTest, TheSecondPartyToLeaveFreesBoth)
{
    const TReleaseOrder& order = GetParam();
    int destroyed = 0;
    auto* synchronizer = new TCountedSynchronizer(destroyed);
    auto* mutex = new QRecursiveMutex;

    EXPECT_FALSE(ReleaseSynchronizer(synchronizer, order.firstSide, 1, mutex));
    EXPECT_EQ(destroyed, 0);
    // The mutex is still usable by the party that remains.
    EXPECT_TRUE(mutex->tryLock());
    mutex->unlock();

    EXPECT_TRUE(ReleaseSynchronizer(synchronizer, order.secondSide, 1, mutex));
    EXPECT_EQ(destroyed, 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, ReleaseSynchronizerTest,
                         ::testing::Values(TReleaseOrder{"BThenA", 1, 0}, TReleaseOrder{"AThenB", 0, 1},
                                           TReleaseOrder{"AThenOtherSide", 0, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReleaseSynchronizerTest, PartiesLeavingOnTwoThreadsFreeExactlyOnce)
{
    for (int round = 0; round < 200; ++round) {
        int destroyed = 0;
        auto* synchronizer = new TCountedSynchronizer(destroyed);
        auto* mutex = new QRecursiveMutex;
        bool freedByA = false;
        bool freedByB = false;
        std::thread a([&] { freedByA = ReleaseSynchronizer(synchronizer, 0, 1, mutex); });
        std::thread b([&] { freedByB = ReleaseSynchronizer(synchronizer, 1, 1, mutex); });
        a.join();
        b.join();
        ASSERT_EQ(destroyed, 1);
        ASSERT_NE(freedByA, freedByB);
    }
}

TEST(ReadWriteSynchronizerTest, StartsWithSpaceFreeNoDataAndEmpty)
{
    TReadWriteSynchronizer sync;
    EXPECT_TRUE(sync.spaceFree.isSet());
    EXPECT_FALSE(sync.dataReady.isSet());
    EXPECT_TRUE(sync.empty.isSet());
    EXPECT_EQ(sync.state.load(), 0);
    EXPECT_EQ(sync.sideAGone, 0);
    EXPECT_EQ(sync.sideBGone, 0);
}

TEST(ReadWriteSynchronizerTest, EventsDoNotShareCacheLines)
{
    TReadWriteSynchronizer sync;
    const auto line = [](const TThreadEvent& event) { return reinterpret_cast<std::uintptr_t>(&event) / 64; };
    EXPECT_NE(line(sync.spaceFree), line(sync.dataReady));
    EXPECT_NE(line(sync.dataReady), line(sync.empty));
    EXPECT_NE(line(sync.spaceFree), line(sync.empty));
    auto* allocated = new TReadWriteSynchronizer;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(allocated) % 64, 0u);
    delete allocated;
}

TEST(ReadWriteSynchronizerTest, StopAndFinishExcludeEachOtherAndWakeBothParties)
{
    TReadWriteSynchronizer sync;
    sync.spaceFree.reset();

    std::thread writer([&] { sync.spaceFree.wait(); });
    std::thread reader([&] { sync.dataReady.wait(); });
    sync.finish();
    writer.join();
    reader.join();
    EXPECT_TRUE(sync.isFinished());
    EXPECT_FALSE(sync.isStopped());

    sync.stop();
    EXPECT_TRUE(sync.isStopped());
    EXPECT_FALSE(sync.isFinished());
    EXPECT_TRUE(sync.spaceFree.isSet());
    EXPECT_TRUE(sync.dataReady.isSet());

    sync.finish();
    EXPECT_EQ(sync.state.load(), TReadWriteSynchronizer::kFinished);
}

TEST(ReadWriteSynchronizerTest, StateKeepsBitsBeyondStopAndFinish)
{
    TReadWriteSynchronizer sync;
    sync.state = 0x10;
    sync.stop();
    EXPECT_EQ(sync.state.load(), 0x10 | TReadWriteSynchronizer::kStopped);
    sync.finish();
    EXPECT_EQ(sync.state.load(), 0x10 | TReadWriteSynchronizer::kFinished);
}

} // namespace
