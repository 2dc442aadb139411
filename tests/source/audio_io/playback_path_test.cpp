#include "tests/source/audio_io/playback_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using TRuns = std::vector<std::pair<int64_t, int64_t>>;

TEST_F(PlaybackPath, AGeneratedFilePlaysFromStartToEndWithEveryFrameOnceAndInOrder)
{
    constexpr int64_t frames = 2 * kRate + 123; // the last block is short
    startPath(frames);
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    EXPECT_EQ(engine->playbackQueue()->status(), kQueueMediaStreaming);
    ASSERT_TRUE(waitForStops(1)) << "the end of the material stops the playback";
    ASSERT_TRUE(waitForFrame(frames - 1));

    EXPECT_EQ(ears.runs(), (TRuns{{0, frames - 1}}));
    const TStopRecord& stop = document->stops[0];
    EXPECT_EQ(stop.stopPosition, frames) << "where the material ended";
    EXPECT_FALSE(stop.restarting);
    EXPECT_TRUE(stop.fromMessage);
    EXPECT_EQ(engine->playbackQueue()->status(), kQueueLiveStreaming) << "the queue goes on with live input";
    EXPECT_EQ(mediator->outputStream().droppedFrames(), 0);
}

TEST_F(PlaybackPath, StoppingMidStreamAndPlayingAgainGoesOnFromWhereItStopped)
{
    constexpr int64_t frames = 3 * kRate;
    startPath(frames);
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForFrame(kRate / 2));
    tick();
    EXPECT_TRUE(StopPlayback(false));
    ASSERT_TRUE(waitForStops(1));
    const int64_t stoppedAt = document->stops[0].stopPosition;
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(stoppedAt, frames / 2);
    EXPECT_EQ(document->cursor, stoppedAt) << "the document placed its cursor at the stop";

    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, -1, 0)));
    ASSERT_TRUE(waitForStops(2));
    const TRuns runs = ears.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_GE(runs[0].second, stoppedAt) << "the device had played up to the stop";
    EXPECT_EQ(runs[1], std::make_pair(stoppedAt, frames - 1)) << "the second play starts at the stop";
}

TEST_F(PlaybackPath, ARelocationJumpsWithoutMovingTheCursorAndRestartsThereLater)
{
    constexpr int64_t frames = 3 * kRate;
    constexpr int64_t target = 2 * kRate;
    startPath(frames);
    document->cursor = 123;
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForFrame(kRate / 4));
    EXPECT_EQ(playback->relocate(target), target);
    ASSERT_TRUE(waitForStops(1));
    EXPECT_TRUE(document->stops[0].restarting) << "the relocation's stop keeps the cursor";
    EXPECT_EQ(document->cursor, 123) << "the stops of a relocation leave the cursor alone";
    ASSERT_TRUE(waitForStops(2)) << "the restart plays to the end";
    EXPECT_EQ(document->plays, 2);
    const TRuns runs = ears.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_LT(runs[0].second, target);
    EXPECT_EQ(runs[1], std::make_pair(target, frames - 1));
    EXPECT_EQ(document->stops[1].stopPosition, frames);
}

TEST_F(PlaybackPath, ALoopedSelectionPlaysItsPassesAndThenTheRest)
{
    constexpr int64_t frames = kRate;
    constexpr int64_t first = 10000;
    constexpr int64_t last = 19999;
    startPath(frames);
    document->selected = {first, last};
    document->playMode.startMode = 3; // the selection's start
    document->playMode.stopMode = 6; // loop the selection
    document->playMode.loopCount = 2;
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForStops(1));
    EXPECT_EQ(ears.runs(), (TRuns{{first, last}, {first, last}, {first, frames - 1}}))
        << "three passes of the selection, then on to the end";
}

TEST_F(PlaybackPath, ANewPlayRangeEndsTheRunningPlaybackWhereItSays)
{
    constexpr int64_t frames = 4 * kRate;
    constexpr int64_t end = 2 * kRate;
    startPath(frames);
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForFrame(kRate / 2));
    TPlayModeSettings settings;
    settings.stopMode = 0;
    settings.rangeEnd = end;
    playback->updatePlayRange(&settings);
    ASSERT_TRUE(waitForStops(1));
    const std::vector<int64_t> played = ears.playedFrames();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), end - 1) << "the new range's end";
    EXPECT_EQ(document->stops[0].stopPosition, end);
    EXPECT_EQ(playback->playSettingsFor(document.get()).rangeEnd, end) << "stored for the document";
}

TEST_F(PlaybackPath, ADeviceAtAnotherRateIsSetToTheFilesRateBeforeThePlayBegins)
{
    constexpr int64_t frames = kRate;
    startPath(frames, 44100);
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForStops(1));
    ASSERT_TRUE(waitForFrame(frames - 1)) << "the device plays what it holds";
    EXPECT_EQ(mediator->sampleRateChanges(), 1);
    EXPECT_EQ(mediator->device().sampleRate(), kRate);
    EXPECT_EQ(ears.runs(), (TRuns{{0, frames - 1}}));
}

// Counts the blocks that pass through it.
class TPassThrough final : public APlugin
{
public:
    TPassThrough(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, std::atomic<int>& blocks)
        : APlugin(descriptor, owner, 0, -1, 11)
        , m_blocks(blocks)
    {
    }
    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr&) override
    {
        m_inputChannels = m_outputChannels = channelCount;
        m_outputSampleRate = sampleRate;
        return 0;
    }
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override
    {
        ++m_blocks;
        return block.blockFrames;
    }
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

private:
    std::atomic<int>& m_blocks;
};

TEST_F(PlaybackPath, RearrangingTheChainWhileItPlaysLosesNoBlock)
{
    constexpr int64_t frames = 4 * kRate;
    startPath(frames);
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForFrame(kRate));

    std::atomic<int> blocks{0};
    auto* stage = new TPassThrough(TPluginDescriptor::make("Pass", kPluginKindMasterSectionBuiltIn, "pass"),
                                   engine->playbackQueue(), blocks);
    TPlaybackQueueThread* queue = engine->playbackQueue();
    TElementInsertion insertion;
    insertion.before = queue->elements()[queue->elements().size() - 1].reference;
    insertion.element = &stage->reference();
    insertion.stageKind = 1;
    const TRearrangeResult result = queue->rearrangeQueue(&insertion);
    EXPECT_TRUE(result.succeeded);
    EXPECT_FALSE(result.sampleRateChanged);
    ASSERT_TRUE(waitForStops(1));
    EXPECT_GT(blocks.load(), 0) << "the new stage took part";
    EXPECT_EQ(ears.runs(), (TRuns{{0, frames - 1}}));
    engine->stop(); // the stage goes before the counter it writes to
}

TEST_F(PlaybackPath, ThePositionFollowsThePlayedFramesOfTheDocument)
{
    constexpr int64_t frames = 2 * kRate;
    startPath(frames);
    mediator->stopDevice();
    mediator->startDevice(TNullAudioDevice::EClock::RealTime); // played at the pace of a device
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, kRate / 2, 0)));
    PumpFor(300ms);
    int64_t frame = 0;
    const int64_t position = playback->playbackPosition(&frame, 0, nullptr);
    const std::vector<int64_t> played = ears.playedFrames();
    ASSERT_FALSE(played.empty());
    EXPECT_GE(position, kRate / 2);
    EXPECT_LE(position, played.back() + 1) << "not ahead of what the device played";
    EXPECT_GE(position, played.back() - 4 * 256 - 2 * 256) << "behind it by the device's latency at most";
    EXPECT_TRUE(document->isBeingPlayed());
    StopPlayback(false);
    ASSERT_TRUE(waitForStops(1));
}

} // namespace
