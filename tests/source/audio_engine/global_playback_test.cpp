#include "tests/source/audio_engine/engine_test_support.h"
#include "tests/source/audio_engine/fake_device.h"
#include "tests/source/audio_engine/queue_options.h"
#include "tests/source/audio_engine/test_chain.h"

#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/playback/global_playback.h"
#include "tests/support/pump_until.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The editors' side: only the video playback is heard.
class TVideoHooks final : public IPlaybackHooks
{
public:
    TVideoHooks() { InstallPlaybackHooks(this); }
    ~TVideoHooks() override { InstallPlaybackHooks(nullptr); }
    bool setVideoPlayback(double startSeconds, double endSeconds, bool loop) override
    {
        calls.push_back({startSeconds, endSeconds, loop});
        return true;
    }
    struct TCall
    {
        double start;
        double end;
        bool loop;
    };
    std::vector<TCall> calls;
};

// The engine with a playback queue of the probe chain, and the global playback.
class GlobalPlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = CreateAudioEngine();
        playback = CreateGlobalPlayback();
    }
    void TearDown() override
    {
        engine->stop();
        DeleteGlobalPlayback();
        DeleteAudioEngine();
    }

    TPlaybackQueueThread* launchPlaybackQueue(QList<TPluginNodeGerm> germs)
    {
        TAudioQueueThread* queue = engine->createQueueThread(TAudioQueueContext(kDeviceQueue));
        EXPECT_TRUE(queue->setupPluginsAndLaunchThread(germs, 3));
        return engine->playbackQueue();
    }
    // A stream without document at the rate, prepared at the speed.
    void prepareStream(int32_t sampleRate, double speed)
    {
        TPlaybackSetup setup;
        setup.playFlags = kPlayStream;
        setup.format = TSamplePattern(kFormatFloat64, 2, sampleRate);
        playback->startPlayback(setup);
        TSamplePattern format = kFloatSamplePattern;
        ASSERT_TRUE(playback->preparePlaybackSource({}, nullptr, kPlayStream, false, nullptr, speed, false, format));
        EXPECT_EQ(format.sampleRate, sampleRate) << "the started format";
    }

    TAudioEngine* engine = nullptr;
    TGlobalPlayback* playback = nullptr;
};

TEST_F(GlobalPlaybackTest, AStartHandsTheDeviceAContextForTheStream)
{
    TFakeDevice device(256);
    for (const int32_t flags : {kPlayStream, kPlayCdStream}) {
        TPlaybackSetup setup;
        setup.playFlags = flags;
        setup.contextPassValue = 480;
        setup.format = TSamplePattern(kFormatFloat64, 2, 44100);
        playback->startPlayback(setup);
        EXPECT_EQ(playback->document(), nullptr) << "a stream has no document";
        const TAudioQueueContext& context = device.lastTrigger;
        EXPECT_TRUE(context.option(EQueueOption::DeviceDriven));
        EXPECT_FALSE(context.option(EQueueOption::CreatorDriven));
        EXPECT_EQ(context.passValues[3], flags);
        EXPECT_EQ(context.passValues[0], 480);
        EXPECT_EQ(context.mediatorKey, 0);
        EXPECT_EQ(playback->position(), -1);
    }
    EXPECT_EQ(device.triggers.load(), 2);
    EXPECT_EQ(device.playStopCommands.load(), 0) << "the start's own stop is quiet";
}

TEST_F(GlobalPlaybackTest, TheDeviceTimeBecomesFramesAtTheRateAndSpeedOfTheSession)
{
    TFakeDevice device(512);
    prepareStream(48000, 2.0);
    device.snapshot.deviceTime = 1000000000;
    device.snapshot.running = 1;
    int64_t frame = 0;
    TStreamingSnapshot snapshot;
    playback->playbackPosition(&frame, 1, &snapshot);
    EXPECT_EQ(frame, 96000) << "one second at 48 kHz played at twice the speed";
    EXPECT_EQ(snapshot.deviceTime, 1000000000);

    device.snapshot.running = 0;
    EXPECT_EQ(playback->playbackPosition(&frame, 1, &snapshot), -1);
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(snapshot.deviceTime, -1) << "an invalid snapshot is reported as such";
}

TEST_F(GlobalPlaybackTest, WithoutANewDeviceBlockThePositionMovesOnWithTheClock)
{
    TFakeDevice device(512);
    prepareStream(48000, 1.0);
    device.snapshot.deviceTime = 500000000;
    device.snapshot.running = 1;
    int64_t first = 0;
    int64_t later = 0;
    playback->playbackPosition(&first, 1, nullptr);
    QThread::msleep(40);
    playback->playbackPosition(&later, 1, nullptr);
    EXPECT_EQ(first, 24000);
    EXPECT_GE(later - first, 1920) << "at least 40 ms worth of frames";
    EXPECT_LT(later - first, 48000) << "but not a second";
}

TEST_F(GlobalPlaybackTest, APositionInsideTheOutputLatencyIsUnknown)
{
    TFakeDevice device(512);
    TChainProbe probe(-1, 2);
    TElementLog log;
    TPluginDescriptorHandle late = TPluginDescriptor::make("Late", kPluginKindMasterSectionBuiltIn, "late");
    late->elementFactory = [&log](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        auto* element = new TTestElement(d, c.owner, &log);
        element->outputLatency = 48000;
        return &element->reference();
    };
    QList<TPluginNodeGerm> germs = ProbeChain(probe);
    germs.insert(1, TPluginNodeGerm(late, 1));
    TPlaybackQueueThread* queue = launchPlaybackQueue(germs);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->outputLatency(), 48000);
    prepareStream(48000, 1.0);
    device.snapshot.playSession = engine->renewPlaySession();
    device.snapshot.running = 1;
    device.snapshot.deviceTime = 500000000; // half a second: inside the latency
    int64_t frame = 77;
    EXPECT_EQ(playback->playbackPosition(&frame, 0, nullptr), -1);
    EXPECT_EQ(frame, 77) << "left alone";
    device.snapshot.deviceTime = 2000000000;
    playback->playbackPosition(&frame, 0, nullptr);
    EXPECT_EQ(frame, 48000);
    device.snapshot.playSession = uint8_t(engine->playSession() + 1);
    EXPECT_EQ(playback->playbackPosition(&frame, 0, nullptr), -1) << "a block of another session";
    engine->stop();
}

// A reader that delivers whatever it is asked.
class TEndlessReader final : public IPlaybackStreamReader
{
public:
    int32_t read(double* const*, int32_t, int32_t frames) override
    {
        asked.push_back(frames);
        return frames;
    }
    void finish() override { ++finished; }
    std::vector<int32_t> asked;
    int finished = 0;
};

TEST_F(GlobalPlaybackTest, TheRawFileReaderGetsAtMostADeviceBlockAndEndsWithThePass)
{
    TFakeDevice device(512);
    prepareStream(48000, 1.0);
    auto reader = std::make_unique<TEndlessReader>();
    TEndlessReader* readerView = reader.get();
    playback->setFileStreamReader(std::move(reader));
    EXPECT_EQ(playback->readFileStream(nullptr, 2, 8192), 512);
    EXPECT_EQ(readerView->asked, std::vector<int32_t>{512});
    EXPECT_EQ(playback->readCdStream(nullptr, 2, 100), -1) << "no audio-CD reader";

    TSamplePattern format = kFloatSamplePattern;
    ASSERT_TRUE(playback->preparePlaybackSource({}, nullptr, kPlayRawFile, false, nullptr, 1.0, false, format));
    playback->afterProcessingPass(nullptr, true, false);
    EXPECT_EQ(playback->readFileStream(nullptr, 2, 10), -1) << "finished and deleted after the pass";
}

TEST_F(GlobalPlaybackTest, StoppingTouchesThePlaybackQueueOnlyWhilePlaying)
{
    TFakeDevice device(256);
    device.liveCapable = true;
    struct TCase
    {
        const char* name;
        bool playing;
        bool timeStretch;
        int32_t status;
        int fadeOuts; // by the stop or by the hand-over to live streaming
    };
    const TCase cases[] = {
        {"nothing plays", false, false, kQueueMediaStreaming, 0},
        {"a stream plays", true, false, kQueueLiveStreaming, 1},
        {"a stretched stream plays", true, true, kQueueSuspended, 1},
    };
    for (const TCase& c : cases) {
        TChainProbe probe(-1, 2);
        TElementLog log;
        QList<TPluginNodeGerm> germs = ProbeChain(probe);
        if (c.timeStretch) {
            TPluginDescriptorHandle stretch = TPluginDescriptor::make(kTimeStretchName, kPluginKindMasterSectionBuiltIn, "ts");
            stretch->elementFactory = [&log](const TPluginDescriptorHandle& d, const TElementConstruction& ctor) {
                return &(new TTestElement(d, ctor.owner, &log))->reference();
            };
            germs.insert(1, TPluginNodeGerm(stretch, 2));
        }
        TPlaybackQueueThread* queue = launchPlaybackQueue(germs);
        ASSERT_NE(queue, nullptr) << c.name;
        TPlaybackSetup setup;
        setup.playFlags = kPlayAudioFile; // a document plays (the active one: none here)
        playback->startPlayback(setup);
        ASSERT_EQ(queue->executeAction(EQueueAction::StartMediaStreaming), kQueueMediaStreaming) << c.name;
        device.playing = c.playing;
        device.fadeOuts = 0;
        device.playStopCommands = 0;

        EXPECT_TRUE(StopPlayback(false)) << c.name;
        EXPECT_EQ(device.playStopCommands.load(), 1) << c.name;
        EXPECT_EQ(queue->status(), c.status) << c.name;
        EXPECT_EQ(device.fadeOuts.load(), c.fadeOuts) << c.name;
        engine->stop();
    }
}

TEST_F(GlobalPlaybackTest, TheVideoLearnsTheEndlessLoopOrTheOnlySegmentInSeconds)
{
    TVideoHooks video;
    TReadMapSystem single(48000, 96000);
    SyncVideoToReadMap(single.mapHandle(), 48000.0, false);
    TReadMapSystem looping(0, 480000);
    ASSERT_TRUE(looping.detachMap().insertLoop(48000, 144000, kEndlessLoop));
    SyncVideoToReadMap(looping.mapHandle(), 48000.0, true);
    TReadMapSystem counted(0, 480000);
    ASSERT_TRUE(counted.detachMap().insertLoop(48000, 144000, 2));
    SyncVideoToReadMap(counted.mapHandle(), 48000.0, false);
    ASSERT_EQ(video.calls.size(), 3u);
    EXPECT_EQ(video.calls[0].start, 1.0);
    EXPECT_EQ(video.calls[0].end, 2.0);
    EXPECT_EQ(video.calls[1].start, 1.0);
    EXPECT_EQ(video.calls[1].end, 3.0);
    EXPECT_TRUE(video.calls[1].loop);
    EXPECT_EQ(video.calls[2].start, 0.0) << "a counted loop gives no range";
    EXPECT_EQ(video.calls[2].end, 0.0);
}

TEST(PlayIdentity, TheFileFormJoinsTheNativePathAndTheValue)
{
    EXPECT_EQ(MakePlayIdentityText(QStringLiteral("/music/a.wav"), 3), QStringLiteral("/music/a.wav-3"));
    EXPECT_EQ(MakePlayIdentityText(nullptr, TFrameRange(10, 20), 1), QStringLiteral("-0-10-20-1"));
}

} // namespace
