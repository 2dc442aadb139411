#include "foundation/containers/ring_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using TIntRing = TRingBuffer<intptr_t>;

// Takes everything out, oldest first.
std::vector<intptr_t> DrainRing(TIntRing& ring)
{
    std::vector<intptr_t> items;
    while (!ring.isEmpty())
        items.push_back(ring.pop());
    return items;
}

void PushRange(TIntRing& ring, intptr_t first, intptr_t last)
{
    for (intptr_t value = first; value <= last; ++value)
        ring.push(value);
}

TEST(RingBufferTest, PopsOldestFirstAndNullWhenEmpty)
{
    TIntRing ring(4);
    EXPECT_EQ(ring.pop(), 0);
    PushRange(ring, 1, 3);
    EXPECT_EQ(ring.size(), 3);
    EXPECT_EQ(ring.pop(), 1);
    EXPECT_EQ(ring.pop(), 2);
    EXPECT_EQ(ring.pop(), 3);
    EXPECT_EQ(ring.pop(), 0);
    // An emptied ring starts writing at slot 0 again.
    EXPECT_EQ(ring.writeIndex(), 0);
}

TEST(RingBufferTest, FixedRingOverwritesItsOldestItem)
{
    TIntRing ring(3);
    PushRange(ring, 1, 5);
    EXPECT_EQ(ring.size(), 3);
    EXPECT_EQ(ring.capacity(), 3);
    EXPECT_EQ(DrainRing(ring), (std::vector<intptr_t>{3, 4, 5}));
}

TEST(RingBufferTest, GrowableRingGrowsByOneSlotAndKeepsTheOrder)
{
    TIntRing ring(3, true);
    PushRange(ring, 1, 3);
    EXPECT_EQ(ring.pop(), 1);
    // 4 wraps to slot 0; 5 and 6 need new slots while the oldest is not in slot 0.
    PushRange(ring, 4, 6);
    EXPECT_EQ(ring.capacity(), 5);
    EXPECT_EQ(ring.size(), 5);
    EXPECT_EQ(DrainRing(ring), (std::vector<intptr_t>{2, 3, 4, 5, 6}));
}

TEST(RingBufferTest, GrowableRingKeepsManyItemsInOrder)
{
    TIntRing ring(4, true);
    for (intptr_t value = 1; value <= 1000; ++value) {
        ring.push(value);
        if (value % 3 == 0)
            ring.push(-value);
    }
    std::vector<intptr_t> expected;
    for (intptr_t value = 1; value <= 1000; ++value) {
        expected.push_back(value);
        if (value % 3 == 0)
            expected.push_back(-value);
    }
    EXPECT_EQ(ring.capacity(), int32_t(expected.size()));
    EXPECT_EQ(DrainRing(ring), expected);
}

struct TCapacityCase
{
    const char* name;
    int32_t initialCapacity;
    intptr_t pushedUpTo; // 1..pushedUpTo pushed into a fixed ring,
    int popped;          // then this many popped
    int32_t newCapacity;
    bool clear;
    int32_t expectedCapacity;
    std::vector<intptr_t> expectedItems;
};

class RingBufferCapacityTest : public testing::TestWithParam<TCapacityCase>
{};

TEST_P(RingBufferCapacityTest, KeepsOrDropsTheRightItems)
{
    const TCapacityCase& c = GetParam();
    TIntRing ring(c.initialCapacity);
    PushRange(ring, 1, c.pushedUpTo);
    for (int i = 0; i < c.popped; ++i)
        ring.pop();
    ring.setCapacity(c.newCapacity, c.clear);
    EXPECT_EQ(ring.capacity(), c.expectedCapacity);
    EXPECT_EQ(ring.size(), int32_t(c.expectedItems.size()));
    // The ring stays usable: one more push lands after the kept items (and
    // overwrites the oldest when the ring is full).
    ring.push(100);
    std::vector<intptr_t> expected = c.expectedItems;
    if (c.expectedCapacity > 0)
        expected.push_back(100);
    if (int32_t(expected.size()) > c.expectedCapacity)
        expected.erase(expected.begin());
    EXPECT_EQ(DrainRing(ring), expected);
}

// In 4 slots, 1..5 popped twice leaves 4, 5 with 4 in the last slot
// (wrapped); 1..6 unpopped leaves a full wrapped ring 3..6.
INSTANTIATE_TEST_SUITE_P(
    Cases, RingBufferCapacityTest,
    testing::Values(
        TCapacityCase{"GrowKeepingWrapped", 4, 5, 2, 6, false, 6, {4, 5}},
        TCapacityCase{"GrowKeepingFull", 4, 6, 0, 8, false, 8, {3, 4, 5, 6}},
        TCapacityCase{"ShrinkKeepingAll", 6, 6, 2, 4, false, 4, {3, 4, 5, 6}},
        TCapacityCase{"ShrinkDroppingOldest", 6, 6, 2, 2, false, 2, {5, 6}},
        TCapacityCase{"ShrinkWrapped", 4, 6, 1, 2, false, 2, {5, 6}},
        TCapacityCase{"SameCapacityClear", 4, 6, 0, 4, true, 4, {}},
        TCapacityCase{"SameCapacityKeep", 4, 6, 2, 4, false, 4, {5, 6}},
        TCapacityCase{"GrowClear", 4, 6, 0, 8, true, 8, {}},
        TCapacityCase{"ZeroKeeping", 4, 6, 0, 0, false, 0, {}},
        TCapacityCase{"NegativeCountsAsZero", 4, 6, 0, -3, false, 0, {}}),
    [](const testing::TestParamInfo<TCapacityCase>& info) { return std::string(info.param.name); });

TEST(RingBufferTest, DropOldestRemovesUpToTheGivenCount)
{
    TIntRing ring(4);
    PushRange(ring, 1, 4);
    ring.dropOldest(2);
    EXPECT_EQ(ring.size(), 2);
    ring.dropOldest(10);
    EXPECT_TRUE(ring.isEmpty());
    ring.push(9);
    EXPECT_EQ(DrainRing(ring), (std::vector<intptr_t>{9}));
}

TEST(RingBufferTest, LinearisePutsTheOldestFirstAndKeepsWriting)
{
    struct TCase
    {
        intptr_t pushedUpTo;
        int popped;
        int32_t expectedWriteIndex;
        std::vector<intptr_t> expectedItems;
    };
    const TCase cases[] = {
        {6, 0, 0, {3, 4, 5, 6}}, // full and wrapped: the next push overwrites slot 0
        {6, 1, 3, {4, 5, 6}},    // wrapped, not full
        {2, 0, 2, {1, 2}},       // already in order
        {0, 0, 0, {}},
    };
    for (const TCase& c : cases) {
        TIntRing ring(4);
        PushRange(ring, 1, c.pushedUpTo);
        for (int i = 0; i < c.popped; ++i)
            ring.pop();
        ring.linearise();
        EXPECT_EQ(ring.writeIndex(), c.expectedWriteIndex) << c.pushedUpTo;
        EXPECT_EQ(DrainRing(ring), c.expectedItems) << c.pushedUpTo;
    }
}

TEST(RingBufferTest, ItemsWithOwnershipAreReleasedWhenTheyLeave)
{
    auto value = std::make_shared<int>(1);
    TRingBuffer<std::shared_ptr<int>> ring(2);
    ring.push(value);
    ring.push(value);
    EXPECT_EQ(value.use_count(), 3);
    ring.push(std::make_shared<int>(2)); // overwrites one copy
    EXPECT_EQ(value.use_count(), 2);
    EXPECT_EQ(ring.pop(), value);
    EXPECT_EQ(value.use_count(), 1);
    ring.push(value);
    ring.setCapacity(2, true);
    EXPECT_EQ(value.use_count(), 1);
    EXPECT_EQ(ring.pop(), nullptr);
}

} // namespace
