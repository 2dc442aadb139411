#include "source/audio_objects/selection_ranges.h"

#include "tests/source/audio_objects/test_audio_object.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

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

TEST(SelectionRanges, ChannelQueries)
{
    TTestAudioObject object(4, 100);
    const struct
    {
        const char* name;
        TAudioEditState state;
        uint64_t selectionMask;
        bool onChannels0and1;
        bool channel2Selected;
        bool channel2Focused;
        bool singleChannel;
    } cases[] = {
        {"no selection", {0, -1, 0, 0b0100}, 0b1111, false, false, true, false},
        {"one channel", {10, 20, 0, 0b0100}, 0b0100, false, true, true, true},
        {"two channels", {10, 20, 0, 0b0011}, 0b0011, true, false, false, false},
        {"focus outside the file: every channel", {10, 20, 0, 0b110000}, 0b1111, true, true, true, false},
    };
    for (const auto& c : cases) {
        object.m_state = c.state;
        EXPECT_EQ(SelectionChannelMask(object), c.selectionMask) << c.name;
        EXPECT_EQ(IsSelectionOnChannels(object, 0b0011), c.onChannels0and1) << c.name;
        EXPECT_EQ(IsChannelInSelection(object, 2), c.channel2Selected) << c.name;
        EXPECT_EQ(IsFocusedChannel(object, 2), c.channel2Focused) << c.name;
        EXPECT_EQ(HasSingleChannelSelection(object), c.singleChannel) << c.name;
    }
    EXPECT_FALSE(IsChannelInSelection(object, 64));
    EXPECT_FALSE(IsFocusedChannel(object, -1));
}

TEST(SelectionRanges, MonoAndStereoProcessChecks)
{
    const struct
    {
        const char* name;
        int32_t channels;
        int64_t frames;
        TAudioEditState state;
        bool processAll;
        bool mono;
        bool stereo;
    } cases[] = {
        {"stereo, both selected", 2, 100, {10, 20, 0, 3}, false, false, true},
        {"stereo, one selected", 2, 100, {10, 20, 0, 2}, false, true, false},
        {"stereo, no selection, whole file", 2, 100, {0, -1, 0, 3}, true, false, true},
        {"stereo, no selection, preference off", 2, 100, {0, -1, 0, 3}, false, false, false},
        {"stereo, empty file", 2, 0, {0, -1, 0, 3}, true, false, false},
        {"mono, no selection, whole file", 1, 100, {0, -1, 0, 1}, true, true, false},
        {"mono, no selection, preference off", 1, 100, {0, -1, 0, 1}, false, false, false},
        {"mono, empty file", 1, 0, {0, -1, 0, 1}, true, false, false},
        {"four channels, two selected", 4, 100, {10, 20, 0, 3}, true, false, false},
    };
    for (const auto& c : cases) {
        SetProcessAllIfNoSelectionQuery(c.processAll ? +[] { return true; } : +[] { return false; });
        TTestAudioObject object(c.channels, c.frames);
        object.m_state = c.state;
        EXPECT_EQ(CanProcessMonoSource(object), c.mono) << c.name;
        EXPECT_EQ(CanProcessStereoPair(object), c.stereo) << c.name;
    }
    SetProcessAllIfNoSelectionQuery(nullptr);
}

TEST(SelectionRanges, SelectBetweenMarkers)
{
    TScopedAudioObjectHooks hooks;
    const struct
    {
        const char* name;
        std::vector<int64_t> markers;
        TAudioEditState state;
        int64_t position;
        bool shift;
        std::optional<TRange> selected; // none: nothing happens
    } cases[] = {
        {"between two markers", {100, 500}, {0, -1, 0, 3}, 300, false, TRange{100, 499}},
        {"on a marker", {100, 500}, {0, -1, 0, 3}, 100, false, TRange{100, 499}},
        {"before the first marker", {100, 500}, {0, -1, 0, 3}, 50, false, TRange{0, 99}},
        {"after the last marker", {100, 500}, {0, -1, 0, 3}, 700, false, TRange{500, 999}},
        {"negative position: everything", {100, 500}, {0, -1, 0, 3}, -1, false, TRange{0, 999}},
        {"no markers: everything", {}, {0, -1, 0, 3}, 300, false, TRange{0, 999}},
        {"markers 1 frame apart", {100, 101}, {0, -1, 0, 3}, 100, false, std::nullopt},
        {"a marker beyond the end", {100, 1500}, {0, -1, 0, 3}, 1600, false, std::nullopt},
        {"Shift joins the selection", {100, 500}, {600, 700, 0, 3}, 300, true, TRange{100, 700}},
        {"Shift without selection starts at 0", {100, 500}, {0, -1, 0, 3}, 300, true, TRange{0, 499}},
    };
    for (const auto& c : cases) {
        TTestAudioObject object(2, 1000);
        for (const int64_t position : c.markers)
            object.writableMarkers().insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0));
        object.m_state = c.state;
        hooks.holdModifiers(c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        SelectBetweenMarkers(object, c.position, 3);
        if (c.selected) {
            ASSERT_EQ(object.selections.size(), 1u) << c.name;
            EXPECT_EQ(object.selections[0], *c.selected) << c.name;
        } else {
            EXPECT_TRUE(object.selections.empty()) << c.name;
        }
    }
}

TEST(SelectionRanges, SelectFromTheCursorAndThePlayPosition)
{
    TTestAudioObject object(2, 1000);
    object.m_state = {0, -1, 400, 3};
    SelectFromCursorToStart(object);
    SelectFromCursorToEnd(object);
    const std::vector<TRange> expected{{0, 399}, {400, 999}};
    EXPECT_EQ(object.selections, expected);
    EXPECT_EQ(object.scrolledTo, 400);

    object.selections.clear();
    object.m_state = {0, -1, 0, 3};
    SelectFromCursorToStart(object); // nothing before the cursor
    object.m_state = {0, -1, 1000, 3};
    SelectFromCursorToEnd(object); // nothing after it
    EXPECT_TRUE(object.selections.empty());

    // Not playing: the cursor is the play position.
    struct TSelectingObject final : TTestAudioObject
    {
        using TTestAudioObject::TTestAudioObject;
        void selectFrom(int64_t position) override { from.push_back(position); }
        void selectTo(int64_t position) override { to.push_back(position); }
        std::vector<int64_t> from;
        std::vector<int64_t> to;
    };
    TSelectingObject selecting(2, 1000);
    selecting.m_state.cursor = 250;
    SelectToPlayPosition(selecting);
    SelectFromPlayPosition(selecting);
    EXPECT_EQ(selecting.to, std::vector<int64_t>{250});
    EXPECT_EQ(selecting.from, std::vector<int64_t>{250});
    TSelectingObject empty(2, 0);
    SelectToPlayPosition(empty);
    EXPECT_TRUE(empty.to.empty());
}

} // namespace
