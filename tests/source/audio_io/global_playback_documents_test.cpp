#include "tests/source/audio_io/playback_fixture.h"

#include "source/audio_engine/hooks/application_hooks.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using TRuns = std::vector<std::pair<int64_t, int64_t>>;

TEST_F(PlaybackPath, PlaySettingsAreKeptPerDocument)
{
    startPath(1000);
    EXPECT_EQ(playback->playSettingsFor(nullptr), TPlayModeSettings()) << "the defaults";
    TFileDocument other(QStringLiteral("other"), 1000, kRate);
    const int64_t id = other.uniqueId();
    EXPECT_FALSE(playback->hasPlaySettingsFor(id));
    EXPECT_EQ(playback->playSettingsFor(&other), TPlayModeSettings());
    EXPECT_TRUE(playback->hasPlaySettingsFor(id)) << "the defaults are stored for it";
    TPlayModeSettings looping;
    looping.stopMode = 5;
    playback->storePlaySettings(&other, looping);
    EXPECT_EQ(playback->playSettingsFor(&other).stopMode, 5);
    {
        TFileDocument closing(QStringLiteral("closing"), 1000, kRate);
        playback->storePlaySettings(&closing, looping);
    }
    EXPECT_EQ(playback->playSettingsFor(&other).stopMode, 5) << "another document's settings stay";
}

TEST_F(PlaybackPath, ADestroyedDocumentLeavesNoSettingsBehind)
{
    startPath(1000);
    int64_t id = 0;
    {
        TFileDocument closing(QStringLiteral("closing"), 1000, kRate);
        id = closing.uniqueId();
        playback->playSettingsFor(&closing);
        ASSERT_TRUE(playback->hasPlaySettingsFor(id));
    }
    EXPECT_FALSE(playback->hasPlaySettingsFor(id));
}

TEST_F(PlaybackPath, StartingThePlayingDocumentAgainDoesNotMoveItsCursor)
{
    constexpr int64_t frames = 3 * kRate;
    startPath(frames);
    document->cursor = 77;
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForFrame(kRate / 2));
    ASSERT_TRUE(document->isBeingPlayed());
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 2 * kRate, 0)));
    ASSERT_TRUE(waitForStops(2));
    EXPECT_TRUE(document->stops[0].restarting) << "the stop inside the start";
    EXPECT_FALSE(document->stops[1].restarting);
    EXPECT_EQ(document->stops[1].stopPosition, frames);
    ASSERT_TRUE(waitForFrame(frames - 1));
    const TRuns runs = ears.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1], std::make_pair(int64_t(2 * kRate), frames - 1));
}

TEST_F(PlaybackPath, StoppingADocumentWithoutWindowsSuspendsTheQueue)
{
    startPath(3 * kRate);
    for (const bool withView : {true, false}) {
        document->withView = withView;
        const std::size_t stops = document->stops.size();
        ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
        ASSERT_TRUE(PumpUntil([&] { return document->isBeingPlayed(); }));
        StopPlayback(false);
        EXPECT_EQ(engine->playbackQueue()->status(), withView ? kQueueLiveStreaming : kQueueSuspended);
        ASSERT_TRUE(waitForStops(stops + 1));
    }
    EXPECT_EQ(playback->document(), nullptr) << "the suspension ended the pass";
}

TEST_F(PlaybackPath, AStopCommandWhileStoppedMovesTheActiveDocumentsCursorAsAStopWould)
{
    startPath(1000);
    GlobalPlayStop(document.get());
    ASSERT_EQ(document->stops.size(), 1u);
    EXPECT_EQ(document->stops[0].anchor, 0);
    EXPECT_EQ(document->stops[0].stopPosition, -1);
    EXPECT_FALSE(document->stops[0].restarting);
    EXPECT_FALSE(document->stops[0].fromMessage);

    TFileDocument unknown(QStringLiteral("unknown"), 1000, kRate);
    hooks.active = &unknown;
    GlobalPlayStop(&unknown);
    EXPECT_TRUE(unknown.stops.empty()) << "a document the manager does not know counts as none";
}

TEST_F(PlaybackPath, TheStopOfADocumentClosedMeanwhileIsDropped)
{
    startPath(2 * kRate);
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(PumpUntil([&] { return document->isBeingPlayed(); }));
    hooks.documents.clear(); // closed
    StopPlayback(false);
    PumpFor(100ms);
    EXPECT_TRUE(document->stops.empty());
}

TEST_F(PlaybackPath, ABurstOfPlugInRestartsReplaysTheActiveDocumentOnce)
{
    startPath(1000);
    for (int i = 0; i < 5; ++i)
        ReplayAfterPluginRestart();
    std::thread worker([] { ReplayAfterPluginRestart(); });
    worker.join();
    PumpFor(50ms);
    EXPECT_EQ(document->replays, 1);
    ReplayAfterPluginRestart();
    PumpFor(50ms);
    EXPECT_EQ(document->replays, 2) << "the guard is free again";
}

TEST_F(PlaybackPath, TheTransportOptionsAnswerTheLoopAndReturnQueries)
{
    startPath(1000);
    EXPECT_FALSE(GetTransportLoopState(document.get(), nullptr)) << "no options without a view";
    EXPECT_FALSE(ReturnsToStartAfterPlayback(document.get()));
    EXPECT_TRUE(GetTransportLoopExitFlag(document.get()));
    TTransportOptions options;
    options.loopActive = true;
    options.loopCount = 4;
    options.returnToStartAfterOther = true;
    options.loopExit = false;
    document->transport = options;
    int32_t count = 0;
    EXPECT_TRUE(GetTransportLoopState(document.get(), &count));
    EXPECT_EQ(count, 4);
    EXPECT_FALSE(ReturnsToStartAfterPlayback(document.get())) << "a standard playback";
    document->playMode.otherPlayback = 1;
    EXPECT_TRUE(ReturnsToStartAfterPlayback(document.get()));
    EXPECT_FALSE(GetTransportLoopExitFlag(document.get()));
}

TEST_F(PlaybackPath, APlayCommandChoosesTheRangeTheCursorOrTheDocumentUnderTheMouse)
{
    constexpr int64_t frames = kRate;
    startPath(frames);
    document->cursor = 30000;
    GlobalStartPlayback(document.get(), nullptr, EPlayRangeOption::Range);
    ASSERT_TRUE(waitForStops(1));
    ASSERT_TRUE(waitForFrame(frames - 1));
    EXPECT_EQ(ears.runs().front(), std::make_pair(int64_t(30000), frames - 1)) << "no selection: from the cursor";

    document->selected = {1000, 1999};
    GlobalStartPlayback(document.get(), nullptr, EPlayRangeOption::Range);
    ASSERT_TRUE(waitForStops(2));
    // The first run already reached past 1999: wait for the second one.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const auto runs = ears.runs();
            return runs.size() >= 2 && runs.back().second >= 1999;
        },
        20s));
    EXPECT_EQ(ears.runs().back(), std::make_pair(int64_t(1000), int64_t(1999))) << "the selection";

    TFileDocument other(document->filePath(), frames, kRate);
    hooks.documents.push_back(&other);
    hooks.mouseTarget = &other;
    hooks.mouseFrame = 40000;
    GlobalStartPlayback(document.get(), nullptr, EPlayRangeOption::AtMouse);
    ASSERT_TRUE(PumpUntil([&] { return other.stops.size() == 1; }, 20s));
    EXPECT_EQ(other.plays, 1);
    EXPECT_EQ(document->plays, 2) << "the passed document is not played";
    EXPECT_EQ(hooks.selectedInGroup, std::vector<IPlaybackDocument*>{&other});
    engine->stop();
    DeleteGlobalPlayback(); // before the document it holds
}

// An application whose audio connections are being edited.
class TEditingConnections final : public IEngineApplicationHooks
{
public:
    TEditingConnections() { InstallEngineApplicationHooks(this); }
    ~TEditingConnections() override { InstallEngineApplicationHooks(nullptr); }
    bool isEditingAudioConnections() const override { return true; }
};

TEST_F(PlaybackPath, NothingPlaysWhileTheAudioConnectionsAreEdited)
{
    startPath(1000);
    {
        TEditingConnections editing;
        document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0));
        EXPECT_EQ(engine->playbackQueue()->status(), kQueueSuspended);
        EXPECT_EQ(playback->document(), nullptr);
    }
    TPlaybackSetup setup; // no document: the active one plays
    playback->startPlayback(setup);
    EXPECT_EQ(playback->document(), document.get());
    ASSERT_TRUE(waitForStops(1));
}

TEST_F(PlaybackPath, OnlyTheNewestFiftyPositionPairsAreKept)
{
    constexpr int64_t frames = kRate;
    startPath(frames);
    document->selected = {0, 63};
    document->playMode.startMode = 3;
    document->playMode.stopMode = 6;
    document->playMode.loopCount = 60;
    periodic.stop(); // all pairs wait in the streamer's ring
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForStops(1));
    playback->drainPositionPairs();
    const TOverwritingRing<TPositionPair>& pairs = playback->positionPairs();
    ASSERT_EQ(pairs.size(), TGlobalPlayback::kPositionPairs);
    // One pair per pass of the loop (61 of them); the tail after the last
    // pass goes on from its pair.
    EXPECT_EQ(pairs.newest().key, 60 * 64);
    EXPECT_EQ(pairs.newest().value, 0);
    EXPECT_EQ(pairs.oldest().key, 11 * 64) << "the eleven oldest were lost";
}

} // namespace
