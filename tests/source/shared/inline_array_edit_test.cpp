#include "source/shared/inline_array.h"

#include <QtCore/QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

template<class Array>
std::vector<int> ItemsOf(const Array& array)
{
    return std::vector<int>(array.begin(), array.end());
}

struct TInsertCase
{
    std::vector<int> start;
    int index;
    int item;
    std::vector<int> expected;
    int capacity;
};

TEST(InlineArrayEditTest, InsertShiftsLaterItemsUp)
{
    const TInsertCase cases[] = {
        {{}, 0, 7, {7}, 4},
        {{1, 2}, 0, 7, {7, 1, 2}, 4},
        {{1, 2}, 1, 7, {1, 7, 2}, 4},
        {{1, 2}, 2, 7, {1, 2, 7}, 4},
        {{1, 2, 3, 4}, 1, 7, {1, 7, 2, 3, 4}, 5}, // moves to the heap with exactly one more
    };
    for (const TInsertCase& c : cases) {
        TInlineArray<int, 4> array(c.start);
        EXPECT_EQ(array.insert(c.index, c.item), c.item);
        EXPECT_EQ(ItemsOf(array), c.expected);
        EXPECT_EQ(array.capacity(), c.capacity);
    }
}

TEST(InlineArrayEditTest, InsertOfAnItemOfTheSameArray)
{
    TInlineArray<QString, 2> array{QStringLiteral("a"), QStringLiteral("b")};
    array.insert(0, array[1]);
    ASSERT_EQ(array.size(), 3);
    EXPECT_EQ(array[0], "b");
    EXPECT_EQ(array[1], "a");
    EXPECT_EQ(array[2], "b");
}

TEST(InlineArrayEditTest, EraseMovesLaterItemsDownAndDestroysTheSurplus)
{
    const struct
    {
        int first;
        int last;
        std::vector<int> expected;
    } cases[] = {
        {0, 1, {2, 3, 4, 5}},
        {1, 3, {1, 4, 5}},
        {3, 5, {1, 2, 3}},
        {0, 5, {}},
        {2, 2, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        TInlineArray<QString, 2> strings;
        TInlineArray<int, 8> ints;
        for (int i = 1; i <= 5; ++i) {
            strings.append(QString::number(i));
            ints.append(i);
        }
        strings.erase(c.first, c.last);
        ints.erase(c.first, c.last);
        EXPECT_EQ(ItemsOf(ints), c.expected);
        ASSERT_EQ(strings.size(), static_cast<int>(c.expected.size()));
        for (int i = 0; i < strings.size(); ++i)
            EXPECT_EQ(strings[i].toInt(), c.expected[static_cast<std::size_t>(i)]);
    }
}

} // namespace
