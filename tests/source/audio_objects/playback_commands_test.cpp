#include "source/audio_objects/playback_commands.h"

#include "foundation/tasks/task_scope.h"
#include "tests/source/audio_objects/test_audio_object.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using TRange = TAudioRange::TRange;

// Records where the object was asked to go.
class TNavigableObject final : public TTestAudioObject
{
public:
    using TTestAudioObject::TTestAudioObject;
    void setCursorPosition(int64_t position) override { m_state.cursor = position; }
    void scrollToPosition(int64_t position) override { scrolledTo = position; }
    void seekPlayback(int64_t position) override { seekedTo = position; }

    int64_t scrolledTo = -1;
    int64_t seekedTo = -1;
};

TEST(PlaybackCommands, PositionsWhenNothingPlays)
{
    TTestAudioObject object(2, 1000);
    object.m_state.cursor = 120;
    int32_t flag = 9;
    EXPECT_EQ(GetPlaybackOrCursorPosition(&object, &flag, true), 120);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(PositionForNewMarker(object), 120);
    object.setContextPosition(55); // a context menu is open
    EXPECT_EQ(PositionForNewMarker(object), 55);
    object.setContextPosition(-1);
    EXPECT_EQ(GetPlaybackOrCursorPosition(nullptr, &flag, false), -1);
}

TEST(PlaybackCommands, RestartPositionRules)
{
    TTestAudioObject object(2, 1000);
    SetRestartPosition(object, 300, kRestartWhilePlaying);
    EXPECT_FALSE(HasRestartPosition(object, kRestartAny)); // not playing, not selecting: cleared

    {
        TTaskScope selecting(NowSelectingAudioRangeKey());
        object.m_state = {300, 399, 300, 3};
        SetRestartPosition(object, 300, kRestartSelection);
    }
    EXPECT_TRUE(HasRestartPosition(object, kRestartSelection));
    EXPECT_TRUE(HasRestartPosition(object, kRestartAny));
    EXPECT_FALSE(HasRestartPosition(object, kRestartWhilePlaying));
    EXPECT_EQ(RestartPositionFor(object, 10, kRestartAny), 300);
    EXPECT_EQ(RestartPositionFor(object, 10, kRestartWhilePlaying), 10); // another kind
    object.m_state.selectionFirst = 310; // the selection moved away from it
    EXPECT_EQ(RestartPositionFor(object, 10, kRestartSelection), 10);

    {
        TTaskScope bypass(BypassSetRestartPositionKey());
        SetRestartPosition(object, 700, kRestartSelection);
    }
    EXPECT_EQ(object.restartPosition(), 300);

    SetSelectionSetsRestartQuery([](const TAudioObject&) { return false; });
    {
        TTaskScope selecting(NowSelectingAudioRangeKey());
        SetRestartPosition(object, 800, kRestartSelection);
    }
    EXPECT_EQ(object.restartPosition(), 300); // the transport says no
    SetSelectionSetsRestartQuery(nullptr);
    ClearRestartPosition(object);
    EXPECT_FALSE(HasRestartPosition(object, kRestartAny));
}

TEST(PlaybackCommands, PlayRangeWithRolls)
{
    TTestAudioObject object(2, 1000);
    object.writableMarkers().insertMarker(new TMarker({}, {}, 200, kMarkerGeneric, 0, 0));
    object.writableMarkers().insertMarker(new TMarker({}, {}, 600, kMarkerGeneric, 0, 0));
    const struct
    {
        const char* name;
        TAudioEditState state;
        int32_t flags;
        TRange range;
    } cases[] = {
        {"selection", {100, 299, 0, 3}, 0, {100, 299}},
        {"selection with both rolls", {100, 299, 0, 3}, kPlayWithPreRoll | kPlayWithPostRoll, {50, 349}},
        {"rolls stop at the ends", {10, 990, 0, 3}, kPlayWithPreRoll | kPlayWithPostRoll, {0, 999}},
        {"whole selection, pre-roll: from the cursor", {0, 999, 400, 3}, kPlayWithPreRoll, {350, 400}},
        {"whole selection, no roll: no range", {0, 999, 400, 3}, 0, {0, -1}},
        {"between markers around the cursor", {0, -1, 300, 3}, 0, {200, 599}},
    };
    for (const auto& c : cases) {
        object.m_state = c.state;
        EXPECT_EQ(PlayRange(object, c.flags, 50, 50), c.range) << c.name;
    }
    object.m_state = {0, 999, 0, 3};
    EXPECT_TRUE(IsWholeObjectSelected(object));
}

TEST(PlaybackCommands, JumpsBetweenMarkers)
{
    TNavigableObject object(2, 1000);
    object.writableMarkers().insertMarker(new TMarker({}, {}, 100, kMarkerGeneric, 0, 0));
    object.writableMarkers().insertMarker(new TMarker({}, {}, 300, kMarkerRegionStart, 0, 0));
    object.writableMarkers().insertMarker(new TMarker({}, {}, 500, kMarkerGeneric, 0, 0));
    object.m_state.cursor = 400;
    const uint32_t all = uint32_t(-1);
    EXPECT_EQ(GotoPreviousMarker(object, all).marker->position(), 300);
    EXPECT_EQ(object.cursorPosition(), 300);
    EXPECT_EQ(object.scrolledTo, 300);
    EXPECT_EQ(GotoPreviousMarker(object, MarkerTypeBit(kMarkerGeneric)).marker->position(), 100);
    EXPECT_EQ(GotoPreviousMarker(object, all).index, -1);
    EXPECT_EQ(object.cursorPosition(), 100);
    EXPECT_EQ(GotoNextMarker(object, MarkerTypeBit(kMarkerGeneric)).marker->position(), 500);
    EXPECT_EQ(GotoNextMarker(object, all).index, -1);
    EXPECT_EQ(object.seekedTo, -1); // nothing plays
}

TEST(PlaybackCommands, RoutingChangesOnce)
{
    TTestAudioObject object;
    QSignalSpy spy(&object, &TAudioObject::signalNewMasterSectionRouting);
    EXPECT_FALSE(SetMasterSectionRouting(object, TAudioObject::kMasterSectionRouting));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(SetMasterSectionRouting(object, TAudioObject::kAlternativeRouting));
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
