#include "source/audio_objects/selection_ranges.h"

#include "tests/source/audio_objects/test_audio_object.h"

#include <gtest/gtest.h>

namespace {

using TRange = TAudioRange::TRange;

TEST(AudioRange, IntersectionAndSize)
{
    const TAudioRange range({10, 99}, 0b101);
    EXPECT_EQ(range.intersected({50, 200}), TAudioRange({50, 99}, 0b101));
    EXPECT_TRUE(range.intersected({200, 300}).isEmpty());
    EXPECT_EQ(range.sizeInBytes(24), 2 * 3 * 90);
    EXPECT_EQ(range.sizeInBytes(-32), 2 * 4 * 90); // float widths count by magnitude
    EXPECT_EQ(TAudioRange().sizeInBytes(16), 0);
    EXPECT_EQ(TAudioRange({0, 9}, TSamplePattern(0, 6, 48000)).channelMask, 0x3Fu);
    const uint64_t mask = 0b11;
    EXPECT_EQ(TAudioRange({0, 9}, &mask).channelMask, 3u);
    EXPECT_EQ(TAudioRange({0, 9}, static_cast<const uint64_t*>(nullptr)).channelMask, 0u);
}

struct TSelectionCase
{
    const char* name;
    int64_t first;
    int64_t last;
    int64_t cursor;
};

TEST(SelectionRanges, RangesAroundTheSelection)
{
    TTestAudioObject object(2, 100);
    const struct
    {
        TSelectionCase state;
        TRange before;
        TRange after;
        TRange startToCursor;
        TRange cursorToEnd;
    } cases[] = {
        {{"no selection", 0, -1, 40}, {0, -1}, {0, -1}, {0, 40}, {40, 99}},
        {{"10..19, cursor inside", 10, 19, 15}, {0, 9}, {20, 29}, {0, 19}, {10, 99}},
        {{"3..19, cursor at start", 3, 19, 3}, {0, 16}, {20, 36}, {0, 19}, {20, 99}},
        {{"10..19, cursor after end", 10, 19, 20}, {0, 9}, {20, 29}, {0, 9}, {10, 99}},
        {{"90..95 near the end", 90, 95, 0}, {84, 89}, {96, 99}, {0, 95}, {90, 99}},
    };
    for (const auto& c : cases) {
        object.m_state = {c.state.first, c.state.last, c.state.cursor, 3};
        EXPECT_EQ(RangeBeforeSelection(object), c.before) << c.state.name;
        EXPECT_EQ(RangeAfterSelection(object), c.after) << c.state.name;
        EXPECT_EQ(RangeStartToCursor(object), c.startToCursor) << c.state.name;
        EXPECT_EQ(RangeCursorToEnd(object), c.cursorToEnd) << c.state.name;
    }
}

TEST(SelectionRanges, RangesToTheNeighbouringMarkers)
{
    TTestAudioObject object(2, 1000);
    object.writableMarkers().insertMarker(new TMarker({}, {}, 100, kMarkerGeneric, 0, 0));
    object.writableMarkers().insertMarker(new TMarker({}, {}, 500, kMarkerGeneric, 0, 0));
    const struct
    {
        TSelectionCase state;
        TCursorRange previous;
        TCursorRange next;
    } cases[] = {
        {{"no selection", 0, -1, 300}, {100, 100, 299}, {500, 300, 499}},
        {{"no selection, no marker before", 0, -1, 50}, {0, 0, 49}, {100, 50, 99}},
        {{"cursor at the start", 200, 299, 200}, {100, 100, 299}, {500, 300, 499}},
        {{"cursor after the end", 200, 299, 300}, {100, 100, 199}, {500, 200, 499}},
        {{"cursor after the end, marker inside", 50, 299, 300}, {100, 50, 99}, {500, 50, 499}},
        {{"nothing after", 600, 699, 650}, {500, 500, 699}, {1000, 600, 999}},
    };
    for (const auto& c : cases) {
        object.m_state = {c.state.first, c.state.last, c.state.cursor, 3};
        EXPECT_EQ(RangeToPreviousMarker(object), c.previous) << c.state.name;
        EXPECT_EQ(RangeToNextMarker(object), c.next) << c.state.name;
    }
}

TEST(SelectionRanges, ProcessRangeFollowsThePreference)
{
    TTestAudioObject object(2, 500);
    object.m_state = {0, -1, 0, 1};
    for (const bool processAll : {true, false}) {
        SetProcessAllIfNoSelectionQuery(processAll ? +[] { return true; } : +[] { return false; });
        EXPECT_EQ(CanApplyProcess(object), processAll);
        EXPECT_EQ(GetProcessRange(object), processAll ? TAudioRange({0, 499}, 0b11) : TAudioRange());
    }
    object.m_state = {10, 20, 10, 0b10};
    EXPECT_TRUE(CanApplyProcess(object)); // a selection is always processed
    EXPECT_EQ(GetProcessRange(object), TAudioRange({10, 20}, 0b10));
    SetProcessAllIfNoSelectionQuery(nullptr);

    TTestAudioObject empty(2, 0);
    empty.m_state = {0, -1, 0, 3};
    EXPECT_FALSE(CanApplyProcess(empty));
}

} // namespace
