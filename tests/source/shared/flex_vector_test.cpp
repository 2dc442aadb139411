#include "source/shared/flex_vector.h"
#include "source/shared/rich_vector.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <cstdint>
#include <vector>

namespace {

TEST(FlexVector, GrowsByTheGoldenRatioFromEight)
{
    TFlexVector<void*> vector;
    EXPECT_EQ(vector.capacity(), 0);
    EXPECT_EQ(vector.data(), nullptr);
    std::vector<std::int64_t> capacities;
    for (int i = 0; i < 125; ++i) {
        vector.emplaceBack(nullptr);
        if (capacities.empty() || capacities.back() != vector.capacity())
            capacities.push_back(vector.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::int64_t>{8, 12, 19, 30, 48, 77, 124, 200}));
    EXPECT_EQ(vector.size(), 125);
}

TEST(FlexVector, GrowthPolicyTable)
{
    struct TCase
    {
        std::int64_t requested;
        std::int64_t oldCapacity;
        std::int64_t capacity;
    };
    const TCase cases[] = {
        {1, 0, 8}, {9, 8, 12}, {1, 1, 8}, {20, 8, 20}, {101, 100, 161}, {0, 0, 8}, {5, 1000, 1618},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TFlexVector<int>::grownCapacity(c.requested, c.oldCapacity), c.capacity) << c.oldCapacity;
}

TEST(FlexVector, ReserveIsExactAndTheNextGrowthFollowsIt)
{
    TFlexVector<int> vector;
    vector.reserve(100);
    EXPECT_EQ(vector.capacity(), 100);
    for (int i = 0; i < 100; ++i)
        vector.emplaceBack(i);
    EXPECT_EQ(vector.capacity(), 100);
    vector.emplaceBack(100);
    EXPECT_EQ(vector.capacity(), 161);
    for (int i = 0; i <= 100; ++i)
        ASSERT_EQ(vector[i], i);
    vector.reserve(50);
    EXPECT_EQ(vector.capacity(), 161); // never shrinks
}

TEST(FlexVector, CopyGetsExactlyItsSize)
{
    TFlexVector<int> vector;
    for (int i = 0; i < 3; ++i)
        vector.emplaceBack(i);
    ASSERT_EQ(vector.capacity(), 8);
    const TFlexVector<int> copy(vector);
    EXPECT_EQ(copy.capacity(), 3);
    EXPECT_EQ(copy.size(), 3);
    EXPECT_EQ(copy[2], 2);

    const TFlexVector<int> empty;
    const TFlexVector<int> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.data(), nullptr);
    EXPECT_EQ(emptyCopy.capacity(), 0);
}

TEST(FlexVector, AppendingACopyOfItsOwnItemWhenFull)
{
    TFlexVector<QByteArray> vector;
    for (int i = 0; i < 8; ++i)
        vector.emplaceBack(QByteArray::number(i * 1000));
    ASSERT_EQ(vector.size(), vector.capacity());
    vector.emplaceBack(vector[3]);
    EXPECT_EQ(vector[8], QByteArray("3000"));
    EXPECT_EQ(vector[3], QByteArray("3000"));
    EXPECT_EQ(vector.capacity(), 12);
}

TEST(FlexVector, MoveAndSwapTakeTheBuffer)
{
    TFlexVector<int> a;
    a.emplaceBack(1);
    const int* buffer = a.data();
    TFlexVector<int> b(std::move(a));
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_EQ(b.data(), buffer);
    TFlexVector<int> c;
    c.swap(b);
    EXPECT_EQ(c.data(), buffer);
    EXPECT_EQ(b.data(), nullptr);
    c.swap(c);
    EXPECT_EQ(c.data(), buffer);
}

TEST(FlexVector, ItemsWithDestructorsAreReleased)
{
    const QByteArray shared("payload");
    {
        TFlexVector<QByteArray> vector;
        for (int i = 0; i < 20; ++i)
            vector.emplaceBack(shared); // growth relocates the items by copy of their bytes
        EXPECT_FALSE(shared.isDetached());
    }
    EXPECT_TRUE(shared.isDetached()) << "every copy was destroyed once";
}

TEST(FlexVector, FailedAllocationThrowsAndKeepsTheItems)
{
    TFlexVector<std::int64_t> vector;
    vector.emplaceBack(7);
    EXPECT_THROW(vector.reserve(std::int64_t(1) << 62), std::bad_alloc);
    EXPECT_EQ(vector.size(), 1);
    EXPECT_EQ(vector.capacity(), 8);
    EXPECT_EQ(vector[0], 7);
    try {
        TFlexVector<std::int64_t>::allocate(-1);
        FAIL();
    } catch (const std::bad_alloc& error) {
        EXPECT_STREQ(error.what(), "bad allocation");
    }
}

TEST(RichVector, AppendsOnFlexStorage)
{
    TRichVector<int> vector{1, 2, 3};
    EXPECT_EQ(vector.capacity(), 3);
    vector.append(vector.first());
    vector.push_back(5);
    EXPECT_EQ(vector.size(), 5);
    EXPECT_EQ(vector.last(), 5);
    EXPECT_EQ(vector[3], 1);
    vector.removeLast();
    EXPECT_EQ(vector.last(), 1);
    vector.clear();
    EXPECT_TRUE(vector.isEmpty());
}

} // namespace
