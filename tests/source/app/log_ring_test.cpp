#include "source/app/log_ring.h"

#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

using TEntry = TLogEntry<double>;

TEntry Entry(double value)
{
    return TEntry(ElapsedNanoseconds(), value);
}

// The values, oldest first, popping them all.
std::vector<double> Drain(TLogRing<TEntry>& ring)
{
    std::vector<double> values;
    while (ring.count() > 0)
        values.push_back(ring.popOldest().payload);
    return values;
}

TLogRing<TEntry> RingOf(int32_t capacity, std::initializer_list<double> values, bool keepSlots = true)
{
    TLogRing<TEntry> ring(capacity, keepSlots);
    for (const double value : values)
        ring.push(Entry(value));
    return ring;
}

} // namespace

TEST(LogRing, AFullRingKeepsTheNewestAndPopsFreshEntriesWhenEmpty)
{
    TLogRing<TEntry> ring = RingOf(3, {1, 2, 3, 4});
    EXPECT_EQ(ring.count(), 3);
    ASSERT_NE(ring.oldest(), nullptr);
    EXPECT_EQ(ring.oldest()->payload, 2.0);
    EXPECT_EQ(Drain(ring), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(ring.writeIndex(), 0);
    EXPECT_EQ(ring.oldestIndex(), -1);

    const int64_t before = ElapsedNanoseconds();
    const TEntry fresh = ring.popOldest();
    EXPECT_EQ(fresh.payload, 0.0);
    EXPECT_EQ(fresh.tag, 0u);
    EXPECT_GE(fresh.time, before);
}

TEST(LogRing, CapacityChanges)
{
    struct TCase
    {
        const char* name;
        int32_t capacity;
        std::initializer_list<double> values;
        int32_t newCapacity;
        std::vector<double> kept;
    };
    const TCase cases[] = {
        {"shrinking a full ring keeps the newest", 4, {1, 2, 3, 4}, 2, {3, 4}},
        {"shrinking a wrapped ring", 3, {1, 2, 3, 4, 5}, 2, {4, 5}},
        {"shrinking above the count keeps all", 5, {1, 2}, 3, {1, 2}},
        {"growing a full ring keeps the order", 3, {1, 2, 3, 4}, 5, {2, 3, 4}},
        {"negative capacity empties", 3, {1, 2}, -4, {}},
    };
    for (const TCase& c : cases) {
        TLogRing<TEntry> ring = RingOf(c.capacity, c.values);
        ring.setCapacity(c.newCapacity, false);
        EXPECT_EQ(ring.capacity(), std::max(c.newCapacity, 0)) << c.name;
        EXPECT_EQ(Drain(ring), c.kept) << c.name;
    }
}

TEST(LogRing, AGrownFullRingAppendsTheNextPush)
{
    TLogRing<TEntry> ring = RingOf(3, {1, 2, 3, 4});
    ring.setCapacity(5, false);
    ring.push(Entry(5));
    ring.push(Entry(6));
    EXPECT_EQ(Drain(ring), (std::vector<double>{2, 3, 4, 5, 6}));
}

TEST(LogRing, ClearingKeepsOrDropsTheSlots)
{
    for (const bool keepSlots : {true, false}) {
        TLogRing<TEntry> ring = RingOf(4, {1, 2, 3}, keepSlots);
        ring.setCapacity(4, true);
        EXPECT_EQ(ring.count(), 0);
        EXPECT_EQ(ring.storageSize(), keepSlots ? 3 : 0) << keepSlots;
        ring.setCapacity(2, true);
        EXPECT_EQ(ring.storageSize(), keepSlots ? 2 : 0) << keepSlots;
    }
}

TEST(LogRing, MoveFromStopsWhenFull)
{
    TLogRing<TEntry> pending = RingOf(6, {1, 2, 3, 4, 5});
    TLogRing<TEntry> main = RingOf(3, {0});
    main.moveFrom(pending);
    EXPECT_EQ(Drain(main), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(Drain(pending), (std::vector<double>{3, 4, 5}));
}

TEST(LogRing, DropOldestResetsSlotsUnlessKept)
{
    TLogRing<TEntry> ring = RingOf(3, {1, 2, 3}, false);
    ring.dropOldest(2);
    EXPECT_EQ(ring.count(), 1);
    ring.dropOldest(5);
    EXPECT_EQ(ring.count(), 0);
    EXPECT_EQ(ring.writeIndex(), 0);
}

TEST(LogRing, AGrowingRingNeverOverwrites)
{
    TLogRing<TEntry> ring(1, true, true);
    for (double value = 1; value <= 5; ++value)
        ring.push(Entry(value));
    EXPECT_EQ(ring.capacity(), 5);
    EXPECT_EQ(Drain(ring), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST(LogRing, PushIntoAFilledRingNeitherAllocatesNorLocks)
{
    TLogRing<TEntry> ring = RingOf(8, {1, 2, 3, 4, 5, 6, 7, 8});
    const TEntry entry = Entry(9);
    ExpectRealTime([&] {
        for (int i = 0; i < 100; ++i)
            ring.push(entry);
    });
    EXPECT_EQ(ring.count(), 8);
}

TEST(LogRing, ValuesOfEntriesCompareAndHashAsDoubles)
{
    const TAny zero = TEntry(0, 0.0).value();
    const TAny negativeZero = TEntry(0, -0.0).value();
    const TAny nan = TEntry(0, std::numeric_limits<double>::quiet_NaN()).value();
    const TAny one = TEntry(0, 1.0).value();
    EXPECT_EQ(LogValueHash(zero), LogValueHash(negativeZero));
    EXPECT_TRUE(LogValuesEqual(zero, negativeZero));
    EXPECT_FALSE(LogValuesEqual(nan, nan));
    EXPECT_TRUE(LogValueLess(zero, one));
    EXPECT_FALSE(LogValueLess(nan, one));
    EXPECT_NE(LogValueHash(zero), LogValueHash(one));
    EXPECT_FALSE(LogValuesEqual(ALogEntry().value(), ALogEntry().value())) << "empty values are no doubles";
}

TEST(LogRing, TextsOfEntries)
{
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2lf", 1.005);
    EXPECT_EQ(TEntry(0, 1.005).text(), QByteArray(expected));
    EXPECT_EQ(TEntry(0, -2.5).text(), "-2.50");
    EXPECT_TRUE(ALogEntry().text().isEmpty());
}
