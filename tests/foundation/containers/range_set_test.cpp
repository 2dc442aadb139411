#include "foundation/containers/range_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <ostream>
#include <random>
#include <set>
#include <vector>

// Found by argument lookup, so it lives beside TRange in the global namespace.
[[maybe_unused]] static void PrintTo(const TRange& range, std::ostream* os)
{
    *os << "{" << range.first << ", " << range.last << "}";
}

namespace {

using TRanges = std::vector<TRange>;

TRanges Ranges(const TRangeSet& set)
{
    return TRanges(set.ranges().cbegin(), set.ranges().cend());
}

TRangeSet SetOf(const TRanges& ranges)
{
    TRangeSet set;
    for (const TRange& range : ranges)
        set.addRange(range);
    return set;
}

TEST(RangeDifferenceTest, PiecesOfAMinusB)
{
    struct TCase
    {
        TRange a;
        TRange b;
        TRanges expected;
    };
    const TCase cases[] = {
        {{0, 9}, {20, 30}, {{0, 9}}},          // apart
        {{0, 9}, {0, 9}, {}},                  // covered exactly
        {{3, 5}, {0, 9}, {}},                  // covered
        {{0, 9}, {3, 5}, {{0, 2}, {6, 9}}},    // hole in the middle
        {{0, 9}, {5, 20}, {{0, 4}}},           // tail cut
        {{0, 9}, {-5, 4}, {{5, 9}}},           // head cut
        {{0, 9}, {9, 9}, {{0, 8}}},
        {{0, 9}, {5, 4}, {{0, 9}}},            // empty b
        {{5, 4}, {0, 9}, {}},                  // empty a
    };
    for (const TCase& c : cases) {
        const TRangeDifference d = RangeDifference(c.a, c.b);
        EXPECT_EQ(TRanges(d.pieces, d.pieces + d.count), c.expected);
    }
}

TEST(RangeSetTest, AddMergesOverlappingAndTouchingRanges)
{
    struct TCase
    {
        const char* name;
        TRanges added;
        TRanges expected;
    };
    const TCase cases[] = {
        {"touching after", {{1, 3}, {4, 6}}, {{1, 6}}},
        {"apart", {{1, 3}, {5, 6}}, {{1, 3}, {5, 6}}},
        {"touching before", {{4, 6}, {1, 3}}, {{1, 6}}},
        {"overlapping", {{1, 5}, {3, 9}}, {{1, 9}}},
        {"inside", {{1, 9}, {3, 4}}, {{1, 9}}},
        {"bridge of three", {{1, 2}, {6, 7}, {10, 12}, {3, 9}}, {{1, 12}}},
        {"sorted on insertion", {{20, 21}, {1, 2}, {10, 11}}, {{1, 2}, {10, 11}, {20, 21}}},
        {"empty range", {{1, 3}, {7, 5}}, {{1, 3}}},
        {"single values", {{5, 5}, {6, 6}, {8, 8}}, {{5, 6}, {8, 8}}},
        {"negative values", {{-3, -1}, {0, 2}}, {{-3, 2}}},
        {"largest value", {{std::numeric_limits<int64_t>::max() - 1, std::numeric_limits<int64_t>::max()}, {0, 1}},
         {{0, 1}, {std::numeric_limits<int64_t>::max() - 1, std::numeric_limits<int64_t>::max()}}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Ranges(SetOf(c.added)), c.expected) << c.name;
}

TEST(RangeSetTest, RemoveCutsPiecesOut)
{
    struct TCase
    {
        const char* name;
        TRanges stored;
        TRange removed;
        TRanges expected;
    };
    const TCase cases[] = {
        {"middle", {{1, 6}}, {3, 4}, {{1, 2}, {5, 6}}},
        {"everything", {{1, 6}}, {0, 10}, {}},
        {"empty range", {{1, 6}}, {4, 3}, {{1, 6}}},
        {"across two ranges", {{1, 3}, {6, 9}}, {2, 7}, {{1, 1}, {8, 9}}},
        {"outside", {{1, 3}}, {5, 9}, {{1, 3}}},
        {"single value at the end", {{1, 3}}, {3, 3}, {{1, 2}}},
        {"from an empty set", {}, {1, 3}, {}},
    };
    for (const TCase& c : cases) {
        TRangeSet set = SetOf(c.stored);
        set.removeRange(c.removed);
        EXPECT_EQ(Ranges(set), c.expected) << c.name;
    }
}

TEST(RangeSetTest, ContainsFirstLastAndValues)
{
    TRangeSet empty;
    EXPECT_EQ(empty.first(), -1);
    EXPECT_EQ(empty.last(), -1);
    EXPECT_FALSE(empty.contains(-1));
    EXPECT_TRUE(empty.toValues().empty());

    const TRangeSet set = SetOf({{2, 4}, {8, 8}, {10, 11}});
    EXPECT_EQ(set.first(), 2);
    EXPECT_EQ(set.last(), 11);
    EXPECT_EQ(set.toValues(), (std::vector<int64_t>{2, 3, 4, 8, 10, 11}));
    for (int64_t v = 0; v < 13; ++v) {
        const bool expected = (v >= 2 && v <= 4) || v == 8 || v == 10 || v == 11;
        EXPECT_EQ(set.contains(v), expected) << v;
    }
}

TEST(RangeSetTest, ToValuesOfAnUncountableSetThrows)
{
    TRangeSet set;
    set.addRange({std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()});
    EXPECT_THROW(set.toValues(), std::bad_alloc);
    TRangeSet large;
    large.addRange({0, std::numeric_limits<int64_t>::max()});
    EXPECT_THROW(large.toValues(), std::bad_alloc);
}

TEST(RangeSetTest, DifferingValuesAreTheSymmetricDifference)
{
    struct TCase
    {
        TRanges a;
        TRanges b;
        TRanges expected;
    };
    const TCase cases[] = {
        {{{1, 3}}, {{2, 5}}, {{1, 1}, {4, 5}}},
        {{}, {}, {}},
        {{{1, 3}}, {}, {{1, 3}}},
        {{}, {{-4, -2}}, {{-4, -2}}},
        {{{1, 3}, {7, 9}}, {{1, 3}, {7, 9}}, {}},
        {{{0, 10}}, {{2, 3}, {5, 6}}, {{0, 1}, {4, 4}, {7, 10}}},
        {{{0, 1'000'000'000'000}}, {{1, 1'000'000'000'000}}, {{0, 0}}}, // wide spans stay cheap
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Ranges(SetOf(c.a).differingValues(SetOf(c.b))), c.expected);
        EXPECT_EQ(Ranges(SetOf(c.b).differingValues(SetOf(c.a))), c.expected);
    }
}

// Random operations against a plain set of values keep the invariants and the members.
TEST(RangeSetTest, RandomOperationsMatchAPlainSet)
{
    std::mt19937 random(3);
    TRangeSet set;
    std::set<int64_t> model;
    for (int step = 0; step < 3000; ++step) {
        const int64_t a = int64_t(random() % 200);
        const int64_t b = a + int64_t(random() % 12) - 2; // sometimes empty
        const bool add = random() % 3 != 0;
        if (add)
            set.addRange({a, b});
        else
            set.removeRange({a, b});
        for (int64_t v = a; v <= b; ++v) {
            if (add)
                model.insert(v);
            else
                model.erase(v);
        }
        const QList<TRange>& ranges = set.ranges();
        for (qsizetype i = 0; i < ranges.size(); ++i) {
            ASSERT_FALSE(ranges[i].isEmpty());
            if (i > 0) {
                ASSERT_LT(ranges[i - 1].last + 1, ranges[i].first) << "step " << step;
            }
        }
    }
    const std::vector<int64_t> values = set.toValues();
    EXPECT_EQ(values, std::vector<int64_t>(model.begin(), model.end()));
}

TEST(SelectionModeTest, CtrlWinsOverShift)
{
    struct TCase
    {
        Qt::KeyboardModifiers modifiers;
        int mode;
    };
    const TCase cases[] = {
        {Qt::NoModifier, SelectionSingle},
        {Qt::ControlModifier, SelectionToggle},
        {Qt::ShiftModifier, SelectionExtend},
        {Qt::ControlModifier | Qt::ShiftModifier, SelectionToggle},
        {Qt::AltModifier, SelectionSingle},
        {Qt::AltModifier | Qt::ShiftModifier, SelectionExtend},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SelectionModeFromModifiers(c.modifiers), c.mode) << c.modifiers.toInt();
}

struct TClick
{
    int64_t value;
    int mode;
    TRanges selected;
    int64_t anchor;
};

void RunClicks(const std::vector<TClick>& clicks)
{
    TRangeSet set;
    TAnchoredSelection selection(&set);
    EXPECT_EQ(selection.anchor(), 0);
    EXPECT_EQ(selection.currentEnd(), 0);
    int n = 0;
    for (const TClick& click : clicks) {
        selection.select(click.value, click.mode);
        EXPECT_EQ(Ranges(set), click.selected) << "click " << n;
        EXPECT_EQ(selection.anchor(), click.anchor) << "click " << n;
        ++n;
    }
}

TEST(AnchoredSelectionTest, ShiftExtendsFromTheAnchorAndReplacesTheLastExtension)
{
    RunClicks({
        {5, SelectionSingle, {{5, 5}}, 5},
        {8, SelectionExtend, {{5, 8}}, 5},
        {3, SelectionExtend, {{3, 5}}, 5},
    });
}

TEST(AnchoredSelectionTest, ExtensionKeepsEarlierToggledValues)
{
    RunClicks({
        {1, SelectionSingle, {{1, 1}}, 1},
        {10, SelectionToggle, {{1, 1}, {10, 10}}, 10},
        {12, SelectionExtend, {{1, 1}, {10, 12}}, 10},
        {8, SelectionExtend, {{1, 1}, {8, 10}}, 10},
    });
}

TEST(AnchoredSelectionTest, ToggleMovesTheAnchor)
{
    RunClicks({
        {2, SelectionSingle, {{2, 2}}, 2},
        {4, SelectionToggle, {{2, 2}, {4, 4}}, 4},
        {6, SelectionToggle, {{2, 2}, {4, 4}, {6, 6}}, 6},
        // The largest selected value: the anchor goes to the smallest.
        {6, SelectionToggle, {{2, 2}, {4, 4}}, 2},
        // Any other selected value: the anchor goes to the largest.
        {2, SelectionToggle, {{4, 4}}, 4},
        // The only value: the anchor stays on it.
        {4, SelectionToggle, {}, 4},
    });
}

TEST(AnchoredSelectionTest, UnknownModesDoNothing)
{
    RunClicks({
        {3, SelectionSingle, {{3, 3}}, 3},
        {7, 0, {{3, 3}}, 3},
        {7, 4, {{3, 3}}, 3},
        {9, SelectionSingle, {{9, 9}}, 9},
    });
}

} // namespace
