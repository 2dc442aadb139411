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
    EXPECT_FALSE(mediator->isPlaying());
    EXPECT_TRUE(mediator->isLiveStreaming());
}

TEST_F(PlaybackPath, StoppingMidStreamAndPlayingAgainGoesOnFromWhereItStopped)
{
    constexpr int64_t frames = 3 * kRate;
    // At a device's pace: a free-running device on a busy machine could
    // reach the end before the stop is asked for.
    startPath(frames, kRate, {}, TDeviceEars::EPace::RealTime);
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForFrame(kRate / 2));
    appTick(); // the views ask where playback is; the stop lands there
    EXPECT_TRUE(StopPlayback(false));
    ASSERT_TRUE(waitForStops(1));
    const int64_t stoppedAt = document->stops[0].stopPosition;
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(stoppedAt, frames / 2);
    EXPECT_EQ(document->cursor, stoppedAt) << "the document placed its cursor at the stop";

    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, -1, 0)));
    ASSERT_TRUE(waitForStops(2));
    ASSERT_TRUE(waitForFrame(frames - 1)) << "the device plays the blocks it holds after the end";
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
    // At a device's pace, so that the relocation comes before the target.
    startPath(frames, kRate, {}, TDeviceEars::EPace::RealTime);
    document->cursor = 123;
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForFrame(kRate / 4));
    EXPECT_EQ(playback->relocate(target), target);
    ASSERT_TRUE(waitForStops(1));
    EXPECT_TRUE(document->stops[0].restarting) << "the relocation's stop keeps the cursor";
    EXPECT_EQ(document->cursor, 123) << "the stops of a relocation leave the cursor alone";
    ASSERT_TRUE(waitForStops(2)) << "the restart plays to the end";
    ASSERT_TRUE(waitForFrame(frames - 1));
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
    ASSERT_TRUE(waitForFrame(frames - 1));
    EXPECT_EQ(ears.runs(), (TRuns{{first, last}, {first, last}, {first, frames - 1}}))
        << "three passes of the selection, then on to the end";
}

TEST_F(PlaybackPath, ANewPlayRangeEndsTheRunningPlaybackWhereItSays)
{
    constexpr int64_t frames = 4 * kRate;
    constexpr int64_t end = 2 * kRate;
    startPath(frames, kRate, {}, TDeviceEars::EPace::RealTime); // acts mid-stream
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForFrame(kRate / 2));
    TPlayModeSettings settings;
    settings.stopMode = 0;
    settings.rangeEnd = end;
    playback->updatePlayRange(&settings);
    ASSERT_TRUE(waitForStops(1));
    ASSERT_TRUE(waitForFrame(end - 1));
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
    std::vector<bool> waits;
    QObject::connect(mediator.get(), &TAudioDeviceMediator::signalWaitingForSampleRate,
                     [&waits](bool waiting) { waits.push_back(waiting); });
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    EXPECT_TRUE(mediator->hasPendingSampleRateChange()) << "the play waits for the rate";
    ASSERT_TRUE(waitForStops(1));
    ASSERT_TRUE(waitForFrame(frames - 1)) << "the device plays what it holds";
    EXPECT_EQ(TolvexFacade()->activeSampleRate(), kRate);
    EXPECT_EQ(mediator->activeSampleRateMirror(), kRate);
    EXPECT_EQ(waits, (std::vector<bool>{true, false})) << "one change, confirmed by the device";
    EXPECT_TRUE(host.warnings.isEmpty());
    EXPECT_EQ(ears.runs(), (TRuns{{0, frames - 1}}));
}

TEST_F(PlaybackPath, ARestartAfterTheDeviceChangedItsRateSetsTheRateBackAndPlaysOn)
{
    constexpr int64_t frames = 3 * kRate;
    startPath(frames, kRate, {}, TDeviceEars::EPace::RealTime); // acts mid-stream
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForFrame(kRate / 4));
    // The driver switched by itself; the engine then asks for a restart.
    ASSERT_EQ(control()->injectFault(Halvorn::Tolvex::EDeviceFault::ExternalRateChange, 44100), 0);
    ASSERT_TRUE(PumpUntil([this] { return mediator->activeSampleRateMirror() == 44100; }));
    mediator->async_restartPlayback();
    EXPECT_TRUE(mediator->hasPendingSampleRateChange());
    ASSERT_TRUE(PumpUntil([this] { return !mediator->hasPendingSampleRateChange(); }, std::chrono::seconds(10)));
    EXPECT_EQ(TolvexFacade()->activeSampleRate(), kRate);
    ASSERT_TRUE(waitForFrame(frames - 1)) << "media streaming started again with the queue's context";
    EXPECT_EQ(ears.playedFrames().back(), frames - 1);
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
    startPath(frames, kRate, {}, TDeviceEars::EPace::RealTime); // acts mid-stream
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
    ASSERT_TRUE(waitForFrame(frames - 1));
    EXPECT_GT(blocks.load(), 0) << "the new stage took part";
    EXPECT_EQ(ears.runs(), (TRuns{{0, frames - 1}}));
    engine->stop(); // the stage goes before the counter it writes to
}

TEST_F(PlaybackPath, ABlockedDeviceIsReleasedAndThePlayAfterItTakesTheDeviceAgain)
{
    constexpr int64_t frames = 2 * kRate;
    config().sampleRateTimeout = 100; // blocked after 600 ms without a block
    startPath(frames, kRate, {}, TDeviceEars::EPace::RealTime); // acts mid-stream
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    ASSERT_TRUE(waitForFrame(kRate / 4));
    ASSERT_EQ(control()->injectFault(Halvorn::Tolvex::EDeviceFault::Stall, -1), 0);
    // The polling thread's watch, every pass of the event loop here.
    const bool blocked = PumpUntil(
        [this] {
            mediator->watchForAbnormalTolvexBlocking();
            return engine->playbackQueue()->isEmergencyStopRequested();
        },
        5s);
    ASSERT_TRUE(blocked) << "the queue thread waited longer than the time-out for room";
    ASSERT_TRUE(PumpUntil([this] { return system->loadedDevices().empty(); })) << "the device was given back";
    ASSERT_TRUE(PumpUntil([this] { return engine->playbackQueue()->status() == kQueueSuspended; }));
    EXPECT_TRUE(host.warnings.isEmpty()) << "no message for the user";
    ears.stop();
    control()->injectFault(Halvorn::Tolvex::EDeviceFault::Stall, 0);

    // The next start takes the device again and plays on it.
    activateDevice();
    ASSERT_NE(system->firstLoadedDevice(), nullptr);
    ASSERT_EQ(control()->setManualClock(true), 0);
    TDeviceEars again(8 * 1024 * 1024); // room for the silence around the play too
    again.start(control(), system->firstLoadedDevice(), TDeviceEars::EPace::FreeRunning);
    const std::size_t stopsBefore = document->stops.size();
    ASSERT_TRUE(document->play(TPlaybackRequest(EPlaybackRequestKind::FromFrame, 0, 0)));
    EXPECT_FALSE(engine->playbackQueue()->isEmergencyStopRequested()) << "the suspension cleared the flag";
    ASSERT_TRUE(waitForStops(stopsBefore + 1));
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::vector<int64_t> played = again.playedFrames();
            return !played.empty() && played.back() >= frames - 1;
        },
        20s));
    EXPECT_EQ(again.runs(), (TRuns{{0, frames - 1}}));
    engine->stop();
    again.stop();
}

TEST_F(PlaybackPath, ThePositionFollowsThePlayedFramesOfTheDocument)
{
    constexpr int64_t frames = 2 * kRate;
    startPath(frames, kRate, {}, TDeviceEars::EPace::RealTime); // played at the pace of a device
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
