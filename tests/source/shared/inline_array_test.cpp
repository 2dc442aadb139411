#include "source/shared/inline_array.h"

#include <gtest/gtest.h>

#include <QtCore/QList>
#include <QtCore/QString>

namespace {

template <typename Array>
bool IsInline(const Array& array)
{
    const auto* first = reinterpret_cast<const char*>(&array);
    const auto* data = reinterpret_cast<const char*>(array.data());
    return data >= first && data < first + sizeof(Array);
}

QStringList Items(const TInlineArray<QString, 2>& array)
{
    return QStringList(array.begin(), array.end());
}

TEST(InlineArray, UpToNItemsStayInside)
{
    const TInlineArray<QString, 2> two(QList<QString>{"a", "b"});
    EXPECT_TRUE(IsInline(two));
    EXPECT_EQ(two.capacity(), 2);
    EXPECT_EQ(Items(two), (QStringList{"a", "b"}));

    const TInlineArray<QString, 2> three(QList<QString>{"a", "b", "c"});
    EXPECT_FALSE(IsInline(three));
    EXPECT_EQ(three.capacity(), 3); // exactly the room asked for
    EXPECT_EQ(Items(three), (QStringList{"a", "b", "c"}));

    const TInlineArray<QString, 2> none(QList<QString>{});
    EXPECT_TRUE(IsInline(none));
    EXPECT_EQ(none.size(), 0);
}

TEST(InlineArray, DestroyingFreesTheHeapBlockAndTheItems)
{
    const QString shared = QString::fromUtf8("shared item"); // heap data with a reference count
    {
        TInlineArray<QString, 2> array(QList<QString>{shared, shared, shared});
        EXPECT_FALSE(shared.isDetached());
    }
    EXPECT_TRUE(shared.isDetached());
}

TEST(InlineArray, ReserveAndAppendGrowExactly)
{
    TInlineArray<int, 3> array;
    for (int i = 0; i < 3; ++i)
        array.append(i);
    EXPECT_TRUE(IsInline(array));
    array.append(array[0]); // an item of its own storage
    EXPECT_EQ(array.capacity(), 4);
    EXPECT_FALSE(IsInline(array));
    EXPECT_EQ(array[3], 0);
    array.reserve(2);
    EXPECT_EQ(array.capacity(), 4);
    array.reserve(10);
    EXPECT_EQ(array.capacity(), 10);
    EXPECT_EQ(array.size(), 4);
    EXPECT_EQ(array[2], 2);
}

struct TSwapCase
{
    QStringList left;
    QStringList right;
};

TEST(InlineArray, SwapEveryStorageCombination)
{
    const TSwapCase cases[] = {
        {{"a"}, {"x", "y"}},            // both inline, unequal lengths
        {{}, {"x", "y"}},
        {{"a", "b", "c"}, {"x", "y", "z", "w"}}, // both on the heap
        {{"a"}, {"x", "y", "z"}},       // inline with heap
        {{"a", "b", "c"}, {}},          // heap with inline
    };
    for (const TSwapCase& c : cases) {
        TInlineArray<QString, 2> left(c.left);
        TInlineArray<QString, 2> right(c.right);
        left.swap(right);
        EXPECT_EQ(Items(left), c.right);
        EXPECT_EQ(Items(right), c.left);
        EXPECT_EQ(IsInline(left), c.right.size() <= 2);
        EXPECT_EQ(IsInline(right), c.left.size() <= 2);
        EXPECT_EQ(left.capacity(), c.right.size() <= 2 ? 2 : int(c.right.size()));
        EXPECT_EQ(right.capacity(), c.left.size() <= 2 ? 2 : int(c.left.size()));
    }
}

TEST(InlineArray, MoveAssignFromInlineLeavesTargetInline)
{
    TInlineArray<QString, 2> target(QList<QString>{"1", "2", "3"});
    TInlineArray<QString, 2> source(QList<QString>{"a"});
    target = std::move(source);
    EXPECT_TRUE(IsInline(target));
    EXPECT_EQ(target.capacity(), 2);
    EXPECT_EQ(Items(target), (QStringList{"a"}));
    EXPECT_TRUE(source.isEmpty());
}

TEST(InlineArray, MovedFromArrayCanBeAssignedAgain)
{
    TInlineArray<QString, 2> heap(QList<QString>{"1", "2", "3"});
    TInlineArray<QString, 2> target(QList<QString>{"x", "y", "z", "w"});
    target = std::move(heap);
    EXPECT_EQ(Items(target), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(heap.isEmpty());
    // A copy into the emptied source writes into real storage.
    heap = target;
    EXPECT_EQ(Items(heap), (QStringList{"1", "2", "3"}));
    heap.append(QStringLiteral("4"));
    EXPECT_EQ(heap.size(), 4);
}

TEST(InlineArray, CopyAndSelfAssignment)
{
    TInlineArray<QString, 2> array(QList<QString>{"a", "b", "c"});
    TInlineArray<QString, 2> copy(array);
    EXPECT_EQ(Items(copy), Items(array));
    EXPECT_NE(copy.data(), array.data());
    const TInlineArray<QString, 2>& alias = array;
    array = alias;
    EXPECT_EQ(Items(array), (QStringList{"a", "b", "c"}));
    TInlineArray<QString, 2>& self = array;
    array = std::move(self);
    EXPECT_EQ(array.size(), 3);
}

} // namespace
