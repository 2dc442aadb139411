#include "source/audio_objects/playback_commands.h"

#include "foundation/tasks/task_scope.h"
#include "lib.qtx/source/application/controllable_parameter.h"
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

TEST(PlaybackCommands, RollLengthsFollowTheModifiersAndTheChosenEntry)
{
    TScopedAudioObjectHooks hooks;
    TTestAudioObject object(2, 1000);
    object.m_format.sampleRate = 44100;
    TTestAudioObjectView view(object);
    TTransportSettings transport;
    transport.preRollMilliseconds = {15, 100, 1000};
    transport.postRollMilliseconds = {5, 50, 500};
    hooks.installTransport(transport);
    const struct
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        int32_t choice;
        int64_t preRoll;
        int64_t postRoll;
    } cases[] = {
        {"chosen entry", Qt::NoModifier, 1, 4410, 2205},
        {"Control: the first, half a frame rounds up", Qt::ControlModifier, 1, 662, 221},
        {"Shift: the third", Qt::ShiftModifier, 0, 44100, 22050},
        {"Shift wins over Control", Qt::ShiftModifier | Qt::ControlModifier, 1, 44100, 22050},
        {"choice clamped high", Qt::NoModifier, 7, 44100, 22050},
        {"choice clamped low", Qt::NoModifier, -3, 662, 221},
    };
    for (const auto& c : cases) {
        hooks.holdModifiers(c.modifiers);
        transport.rollChoice = c.choice;
        EXPECT_EQ(PreRollFrames(&object), c.preRoll) << c.name;
        EXPECT_EQ(PostRollFrames(&object), c.postRoll) << c.name;
    }
    EXPECT_EQ(PreRollFrames(nullptr), 0);
}

TEST(PlaybackCommands, PlayStartBookkeeping)
{
    TScopedAudioObjectHooks hooks;
    TTransportSettings transport;
    hooks.installTransport(transport);
    using F = EPlayStartUpdate;
    const struct
    {
        const char* name;
        TAudioEditState state;
        int64_t lastPlayStart;
        int64_t position;
        int64_t anchor;
        TPlayStartUpdates flags;
        bool keepStart;
        int64_t playStart;
        int64_t newLastPlayStart;
    } cases[] = {
        {"skipped", {0, -1, 900, 3}, -1, 300, -1, F::Skip, false, 900, -1},
        {"ignored", {0, -1, 900, 3}, -1, 300, -1, F::Ignore, true, 900, -1},
        {"forced", {0, -1, 900, 3}, -1, 300, -1, F::Force, false, 300, 300},
        {"the transport keeps the start", {0, -1, 900, 3}, -1, 300, 50, {}, true, 300, 300},
        {"an anchor", {0, -1, 900, 3}, -1, 300, 50, {}, false, 50, 300},
        {"back to an earlier last start", {0, -1, 900, 3}, 120, 300, -1, {}, false, 120, 120},
        {"back to the playback-start marker", {0, -1, 900, 3}, -1, 300, -1, {}, false, 600, -1},
        {"a selection after the marker", {700, 800, 900, 3}, -1, 300, -1, {}, false, 700, -1},
        {"a selection before the marker", {100, 800, 900, 3}, -1, 300, -1, {}, false, 600, -1},
        {"a selection after the play start", {950, 960, 900, 3}, -1, 300, -1, {}, false, 600, -1},
    };
    for (const auto& c : cases) {
        TTestAudioObject object(2, 1000);
        TTestAudioObjectView view(object);
        object.writableMarkers().insertMarker(new TMarker({}, {}, 200, kMarkerPlaybackStart, 0, 0));
        object.writableMarkers().insertMarker(new TMarker({}, {}, 600, kMarkerPlaybackStart, 0, 0));
        object.writableMarkers().insertMarker(new TMarker({}, {}, 800, kMarkerGeneric, 0, 0)); // not a start
        object.writableMarkers().insertMarker(new TMarker({}, {}, 900, kMarkerPlaybackStart, 0, 0)); // not before
        object.m_state = c.state;
        object.setPlayStart(c.state.cursor, c.lastPlayStart);
        transport.keepStartUnlooped = c.keepStart;
        object.updatePlayStartPosition(c.position, c.anchor, c.flags);
        EXPECT_EQ(object.playStartPosition(), c.playStart) << c.name;
        EXPECT_EQ(object.lastPlayStart(), c.newLastPlayStart) << c.name;
    }

    TTestAudioObject object(2, 1000);
    TTestAudioObjectView view(object);
    object.setPlayStart(900, -1);
    transport.suspendPlayStartUpdates = true;
    object.updatePlayStartPosition(300, -1, F::Force);
    EXPECT_EQ(object.playStartPosition(), 900);
}

TEST(PlaybackCommands, PlaybackOptionsFollowTheTransport)
{
    TScopedAudioObjectHooks hooks;
    TTransportSettings transport;
    hooks.installTransport(transport);
    TTestAudioObject object(2, 1000);
    const TPlayOptions plain;
    EXPECT_EQ(object.playbackOptions(&plain), plain); // no view: as requested

    TTestAudioObjectView view(object);
    const struct
    {
        const char* name;
        bool selection;
        bool title;
        bool playSelection;
        bool playRange;
        int32_t rangeChoice;
        int32_t loopCount;
        TPlayOptions request;
        TPlayOptions result;
    } cases[] = {
        {"agreeing", false, false, false, false, 0, 0, {1, 0, 40, false, 0}, {1, 0, 40, true, 0}},
        {"play selection, none there", false, false, true, false, 0, 0, {1, 0, 40, false, 0}, {1, 2, 40, true, 0}},
        {"play selection, one there", true, false, true, false, 0, 0, {1, 0, 40, false, 0}, {1, 1, 40, true, 0}},
        {"range switch off ends a range", false, false, false, false, 0, 0, {5, 0, 40, false, 0}, {1, 0, 40, true, 0}},
        {"range switch on: the selection", true, false, true, true, 0, 0, {1, 1, 40, false, 0}, {6, 1, 40, true, 0}},
        {"range switch on: the titles", true, true, true, true, 4, 0, {1, 1, 40, false, 0}, {7, 1, 40, true, 0}},
        {"titles chosen, none there", false, false, false, true, 4, 0, {1, 0, 40, false, 0}, {5, 0, 0, true, 0}},
        {"a selection range without selection", false, false, false, true, 0, 0, {6, 0, 40, false, 0},
         {5, 0, 0, true, 0}},
        {"loops", false, false, false, false, 0, 3, {1, 0, 40, false, 0}, {1, 0, 40, true, 2}},
    };
    for (const auto& c : cases) {
        object.m_state = c.selection ? TAudioEditState{100, 199, 100, 3} : TAudioEditState{0, -1, 100, 3};
        TTestAudioObject markersOf(2, 1000); // a fresh sequence
        if (c.title)
            markersOf.writableMarkers().insertMarker(new TMarker({}, {}, 10, kMarkerTitleStart, 0, 0));
        object.m_markers = markersOf.m_markers;
        transport.playSelection = c.playSelection;
        transport.playRange = c.playRange;
        transport.rangeChoice = c.rangeChoice;
        transport.loopCount = c.loopCount;
        const TPlayOptions result = object.playbackOptions(&c.request);
        EXPECT_EQ(result.rangeKind, c.result.rangeKind) << c.name;
        EXPECT_EQ(result.selectionMode, c.result.selectionMode) << c.name;
        EXPECT_EQ(result.rangeStart, c.result.rangeStart) << c.name;
        EXPECT_EQ(result.fromTransport, c.result.fromTransport) << c.name;
        EXPECT_EQ(result.repeats, c.result.repeats) << c.name;
    }

    // Without a request the engine's current options are adjusted.
    hooks->enginePlayOptions = [](const TAudioObject&) { return std::optional<TPlayOptions>({9, 1, 7, false, 0}); };
    transport = TTransportSettings();
    transport.playRange = true;
    object.m_state = {0, -1, 0, 3};
    EXPECT_EQ(object.playbackOptions(nullptr).rangeKind, 9);
}

TEST(PlaybackCommands, RestartAfterTheEngineRebuilt)
{
    TScopedAudioObjectHooks hooks;
    int32_t guardDepth = 0;
    hooks->beginEngineChange = [&] { ++guardDepth; };
    hooks->endEngineChange = [&] { --guardDepth; };
    TTestAudioObject object(2, 1000);
    object.m_state.cursor = 321;
    bool prepared = false;
    const auto preparation = [&] {
        prepared = true;
        EXPECT_EQ(guardDepth, 1); // runs under the change guard
    };

    EXPECT_FALSE(object.applyAndRestartPlayback(preparation)); // not played
    EXPECT_FALSE(prepared);

    object.playing = true;
    hooks->keepsRunningWithoutWindows = [] { return true; };
    EXPECT_FALSE(object.applyAndRestartPlayback(preparation));
    EXPECT_FALSE(prepared); // dropped unrun
    hooks->keepsRunningWithoutWindows = nullptr;
    hooks->externalPlayerDrives = [] { return true; };
    EXPECT_FALSE(object.applyAndRestartPlayback(preparation));
    hooks->externalPlayerDrives = nullptr;

    EXPECT_TRUE(object.applyAndRestartPlayback(preparation));
    EXPECT_TRUE(prepared);
    EXPECT_EQ(guardDepth, 0);
    ASSERT_EQ(object.starts.size(), 1u);
    EXPECT_EQ(object.starts[0], 321); // the engine knows no position: the cursor
    EXPECT_TRUE(object.startedWhileRestarting);
    EXPECT_FALSE(IsTaskScopeOpen(RestartingPlaybackKey()));
    EXPECT_TRUE(object.applyAndRestartPlayback()); // no preparation
}

TEST(PlaybackCommands, RestartWithTransportOptionsOnlyWhilePlayed)
{
    TScopedAudioObjectHooks hooks;
    std::vector<TPlayOptions> restarts;
    int32_t refreshes = 0;
    hooks->restartPlayback = [&](const TPlayOptions& options) { restarts.push_back(options); };
    hooks->refreshTransport = [&] { ++refreshes; };
    hooks->computeTransportPlayOptions = [](TAudioObject&, TPlayOptions& options) {
        options.rangeKind = TPlayOptions::kTitles;
        return true;
    };
    TTestAudioObject object(2, 1000);
    RestartPlaybackWithTransportOptions(object);
    EXPECT_TRUE(restarts.empty());
    EXPECT_EQ(refreshes, 0);
    object.playing = true;
    RestartPlaybackWithTransportOptions(object);
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].rangeKind, TPlayOptions::kTitles);
    EXPECT_EQ(refreshes, 1);
}

TEST(PlaybackCommands, ControllableParameters)
{
    TScopedAudioObjectHooks hooks;
    std::vector<int32_t> motions;
    std::vector<QByteArray> anchors;
    hooks->setCursorMotion = [&](TAudioObject*, int32_t direction) { motions.push_back(direction); };
    hooks->gotoPreviousAnchor = [&] { anchors.push_back("previous"); };
    hooks->gotoNextAnchor = [&] { anchors.push_back("next"); };
    TTestAudioObject object;
    const TControllableParameter moveCursor(QByteArrayLiteral("MoveCursor"), 0);
    object.setParameterValue(moveCursor, 4, 1); // no view: nothing

    TTestAudioObjectView view(object);
    object.setParameterValue(moveCursor, 4, 1);
    object.setParameterValue(moveCursor, -3, 2);
    object.setParameterValue(moveCursor, 0, 1);
    const std::vector<TTestAudioObjectView::TMove> moves{{1, 4, 1}, {2, 3, 2}, {0, 0, 1}};
    EXPECT_EQ(view.moves, moves);

    object.setParameterValue(TControllableParameter(QByteArrayLiteral("CursorForwards"), 0), 1, 0);
    object.setParameterValue(TControllableParameter(QByteArrayLiteral("CursorForwards"), 0), 0, 0);
    object.setParameterValue(TControllableParameter(QByteArrayLiteral("CursorBackwards"), 0), 127, 0);
    EXPECT_EQ(motions, (std::vector<int32_t>{1, 0, 2}));

    object.setParameterValue(TControllableParameter(QByteArrayLiteral("GotoPrevAnchor"), 0), 0, 0);
    object.triggerParameter(TControllableParameter(QByteArrayLiteral("GotoNextAnchor"), 0));
    EXPECT_EQ(anchors, (std::vector<QByteArray>{"previous", "next"}));
}

} // namespace
