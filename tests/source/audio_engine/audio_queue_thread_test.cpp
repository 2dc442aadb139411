#include "tests/source/audio_engine/engine_test_support.h"
#include "tests/source/audio_engine/test_chain.h"

#include "audio_types/audio_buffer_pool.h"
#include "foundation/logging/log_channel.h"
#include "foundation/system/exception.h"
#include "source/audio_engine/audio_engine_error.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/hooks/meter_sink.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"
#include "tests/support/real_time_check.h"
#include "tests/support/shown_errors.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A device whose blocks have a chosen size; records restart requests.
class TTestDevice final : public IAudioDeviceHooks
{
public:
    explicit TTestDevice(int32_t blockSize)
        : m_blockSize(blockSize)
    {
        InstallAudioDeviceHooks(this);
    }
    ~TTestDevice() override { InstallAudioDeviceHooks(nullptr); }
    int32_t deviceBlockSize() const override { return m_blockSize; }
    int32_t deviceSampleRate() const override { return 48000; }
    void restartPlayback(const TAudioQueueContext&) override { ++restarts; }
    void ensureLiveStreaming(const TAudioQueueContext&) override { ++liveRestarts; }

    int restarts = 0;
    int liveRestarts = 0;

private:
    int32_t m_blockSize;
};

// Makes a queue and keeps a guarded pointer to it; the queue deletes itself
// once its loop has ended.
struct TQueueUnderTest
{
    explicit TQueueUnderTest(uint64_t options = 0, const TMetaPassRecord* meta = nullptr)
        : queue(new TAudioQueueThread(TAudioQueueContext(options), "Rendering Audio Queue", meta))
        , guard(queue)
    {
    }
    ~TQueueUnderTest()
    {
        if (guard && guard->isRunning()) {
            guard->executeAction(EQueueAction::DestroyQueue);
            PumpUntil([&] { return guard.isNull(); }, 5s);
        }
        if (guard && !guard->isRunning())
            delete guard.data();
    }

    bool launch(const QList<TPluginNodeGerm>& germs) { return queue->setupPluginsAndLaunchThread(germs, 3); }
    int32_t start(uint64_t options = 0)
    {
        TAudioQueueContext context(options);
        return queue->executeAction(EQueueAction::StartMediaStreaming, &context);
    }
    bool waitUntilGone(std::chrono::milliseconds limit = 10s)
    {
        return PumpUntil([&] { return guard.isNull(); }, limit);
    }

    TAudioQueueThread* queue;
    QPointer<TAudioQueueThread> guard;
};

TEST(AudioQueueThread, StreamsAKnownSignalBitExactlyFromSourceThroughGainToSink)
{
    constexpr int64_t frames = 3 * 4096 + 1000; // the last block is short
    TChainProbe probe(frames, 2);
    probe.gain = 0.7;
    TQueueUnderTest test;
    ASSERT_TRUE(test.launch(ProbeChain(probe)));
    EXPECT_EQ(test.queue->status(), kQueueSuspended);
    EXPECT_EQ(test.queue->elements().size(), 3);
    EXPECT_EQ(test.start(), kQueueMediaStreaming);
    EXPECT_EQ(test.queue->blockSize(), 4096);

    ASSERT_TRUE(test.waitUntilGone()) << "the end of the stream destroys a rendering queue";
    EXPECT_EQ(probe.consumed.load(), frames);
    for (int32_t c = 0; c < 2; ++c) {
        for (int64_t i = 0; i < frames; ++i) {
            ASSERT_EQ(probe.captured[std::size_t(c)][std::size_t(i)], SignalValue(i, c) * 0.7)
                << "channel " << c << " frame " << i;
        }
    }
    for (TStageLog* log : {&probe.source, &probe.gainStage, &probe.sink}) {
        EXPECT_EQ(log->prepares.load(), 1);
        EXPECT_EQ(log->afterPasses.load(), 1);
        EXPECT_TRUE(log->lastPass.load());
        EXPECT_FALSE(log->lastFailed.load());
        EXPECT_EQ(log->removed.load(), 1);
        EXPECT_EQ(log->destroyed.load(), 1);
    }
    EXPECT_EQ(probe.source.finalizeSource.load(), 1);
    EXPECT_EQ(probe.source.finalizeProcessing.load(), 1) << "the source is finalised last";
    EXPECT_EQ(probe.gainStage.finalizeProcessing.load(), 1);
    EXPECT_EQ(probe.sink.finalizeProcessing.load(), 1);
}

TEST(AudioQueueThread, DeviceBlocksOf64FramesStreamTheSameSignal)
{
    TTestDevice device(64);
    constexpr int64_t frames = 64 * 50 + 13;
    TChainProbe probe(frames, 1);
    const uint64_t options = QueueOptionBit(EQueueOption::DeviceDriven) | QueueOptionBit(EQueueOption::CreatorDriven);
    TQueueUnderTest test(options);
    ASSERT_TRUE(test.launch(ProbeChain(probe)));
    EXPECT_EQ(test.start(options), kQueueMediaStreaming);
    EXPECT_EQ(test.queue->blockSize(), 64);
    ASSERT_TRUE(test.waitUntilGone());
    ASSERT_EQ(probe.consumed.load(), frames);
    for (int64_t i = 0; i < frames; ++i)
        ASSERT_EQ(probe.captured[0][std::size_t(i)], SignalValue(i, 0) * 0.5) << i;
}

TEST(AudioQueueThread, AGermWithoutAnElementAbortsARenderingQueueButNotThePlaybackQueue)
{
    TShownErrors shown;
    TChainProbe probe(1000, 2);
    QList<TPluginNodeGerm> germs = ProbeChain(probe);
    germs.insert(1, TPluginNodeGerm(TPluginDescriptor::make("Missing", kPluginKindMasterSectionBuiltIn, "missing"), 1));

    TQueueUnderTest rendering;
    EXPECT_FALSE(rendering.launch(germs));
    EXPECT_EQ(rendering.queue->error(), 1021);
    EXPECT_TRUE(rendering.queue->elements().isEmpty());
    EXPECT_EQ(probe.source.destroyed.load(), 1) << "the elements made before are released";
    ASSERT_EQ(shown.texts().size(), 1u);
    EXPECT_TRUE(shown.texts()[0].contains("The plug-in could not be loaded.")) << shown.texts()[0].toStdString();

    TChainProbe playbackProbe(-1, 2);
    QList<TPluginNodeGerm> playbackGerms = ProbeChain(playbackProbe);
    playbackGerms.insert(1, germs[1]);
    TQueueUnderTest playback(QueueOptionBit(EQueueOption::DeviceDriven));
    EXPECT_TRUE(playback.launch(playbackGerms));
    EXPECT_EQ(playback.queue->elements().size(), 3);
    EXPECT_EQ(playback.queue->error(), 0);
}

TEST(AudioQueueThread, ARenderingQueueOfTwoPassesRunsTheChainAgainForTheSecond)
{
    QLoggingCategory::setFilterRules(QStringLiteral("Log.AudioQueue.info=true"));
    TLogCapture log;
    constexpr int64_t frames = 5000;
    TChainProbe probe(frames, 2);
    probe.gainKind = kPluginKindMultiPass;
    probe.gainPasses = 2;
    TQueueUnderTest test;
    ASSERT_TRUE(test.launch(ProbeChain(probe)));
    EXPECT_EQ(test.queue->totalPasses(), 2);
    const QByteArray name = test.queue->logName();
    test.start();
    ASSERT_TRUE(test.waitUntilGone());
    QLoggingCategory::setFilterRules(QString());

    bool logged = false;
    for (const QString& text : log.texts())
        logged = logged || text == QString::fromLatin1(name + " updatePassCount pass #2 out of 2");
    EXPECT_TRUE(logged);
    EXPECT_EQ(probe.source.prepares.load(), 2);
    EXPECT_EQ(probe.gainStage.prepares.load(), 2);
    EXPECT_EQ(probe.sink.prepares.load(), 1) << "the sink takes part in the last pass only";
    ASSERT_EQ(probe.consumed.load(), frames) << "the sink sees the second pass only";
    for (int64_t i = 0; i < frames; ++i)
        ASSERT_EQ(probe.captured[1][std::size_t(i)], SignalValue(i, 1) * 0.5) << i;
}

struct TPassResultCase
{
    int32_t answer;
    const char* shown; // part of the message the user sees, or null
    bool stops;
};

TEST(AudioQueueThread, PassResultsOfSmallNegativesAreIgnoredAndEngineErrorsStopTheQueue)
{
    const TPassResultCase cases[] = {
        {-5, nullptr, false},
        {-1001, nullptr, true},
        {-1013, "One or more plug-ins change the number of samples", true},
    };
    for (const TPassResultCase& c : cases) {
        TShownErrors shown;
        constexpr int64_t frames = 4096 * 4;
        TChainProbe probe(frames, 2);
        probe.gainAnswerOnCall = 1;
        probe.gainAnswer = c.answer;
        TQueueUnderTest test;
        ASSERT_TRUE(test.launch(ProbeChain(probe)));
        test.start();
        ASSERT_TRUE(test.waitUntilGone()) << c.answer;
        EXPECT_EQ(probe.gainStage.lastFailed.load(), c.stops) << c.answer;
        if (c.stops)
            EXPECT_LT(probe.produced.load(), frames) << c.answer;
        else
            EXPECT_EQ(probe.produced.load(), frames) << c.answer;
        PumpFor(20ms);
        if (c.shown) {
            ASSERT_EQ(shown.texts().size(), 1u) << c.answer;
            EXPECT_TRUE(shown.texts()[0].contains(QLatin1StringView(c.shown))) << shown.texts()[0].toStdString();
            EXPECT_TRUE(shown.texts()[0].contains("<b>Test Gain</b>"));
        } else {
            EXPECT_TRUE(shown.texts().empty()) << c.answer;
        }
    }
}

TEST(AudioQueueThread, AFullCommandRingStillDeliversTheCancel)
{
    TChainProbe probe(-1, 2); // endless: only a cancel ends it
    TQueueUnderTest test;
    ASSERT_TRUE(test.launch(ProbeChain(probe)));
    probe.gateClosed = true;
    test.start();
    ASSERT_TRUE(PumpUntil([&] { return probe.inGate.load(); })) << "the queue thread is inside a pass";

    for (int64_t position = 1; position <= 25; ++position)
        test.queue->postEvent(TAny(TEventStopPosition{position}));
    test.queue->cancelProcessing();
    probe.gateClosed = false;

    ASSERT_TRUE(test.waitUntilGone()) << "the cancel reached the queue thread";
    EXPECT_EQ(probe.lastStopPosition.load(), 20) << "the ring held 20 events and refused the rest";
    EXPECT_TRUE(probe.sink.lastFailed.load()) << "the pass ended with error 1001";
}

TEST(AudioQueueThread, StartSuspendAndDestroyUnderLoad)
{
    TChainProbe probe(-1, 2);
    TQueueUnderTest test;
    ASSERT_TRUE(test.launch(ProbeChain(probe)));

    std::atomic<bool> posting{true};
    std::thread poster([&] {
        int i = 0;
        while (posting.load()) {
            test.queue->postEvent(TAny(TVstTimeMetrics{100.0 + (i++ % 50), 3, 4, 30}));
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 10; ++round) {
        ASSERT_EQ(test.start(), kQueueMediaStreaming) << round;
        const int before = probe.sink.processed.load();
        ASSERT_TRUE(PumpUntil([&] { return probe.sink.processed.load() > before + 3; })) << round;

        ASSERT_EQ(test.queue->executeAction(EQueueAction::Suspend), kQueueSuspended) << round;
        const int stopped = probe.sink.processed.load();
        PumpFor(10ms);
        EXPECT_EQ(probe.sink.processed.load(), stopped) << "no pass runs while suspended";
        EXPECT_EQ(probe.gainStage.afterPasses.load(), round + 1);
    }
    posting = false;
    poster.join();

    EXPECT_EQ(test.queue->executeAction(EQueueAction::DestroyQueue), 0);
    ASSERT_TRUE(test.waitUntilGone());
    EXPECT_EQ(probe.source.destroyed.load(), 1);
    EXPECT_EQ(probe.gainStage.destroyed.load(), 1);
    EXPECT_EQ(probe.sink.destroyed.load(), 1);
}

TEST(AudioQueueThread, ActionsThatFindTheirStatusReachedChangeNothing)
{
    TChainProbe probe(-1, 2);
    TQueueUnderTest test;
    ASSERT_TRUE(test.launch(ProbeChain(probe)));
    EXPECT_EQ(test.queue->executeAction(EQueueAction::Suspend), kQueueSuspended);
    EXPECT_EQ(probe.gainStage.afterPasses.load(), 0);
    EXPECT_EQ(test.queue->executeAction(EQueueAction::StartLiveStreaming), kQueueSuspended)
        << "no live streaming without a device that streams live";
    EXPECT_EQ(test.start(), kQueueMediaStreaming);
    EXPECT_EQ(test.start(), kQueueMediaStreaming);
    EXPECT_EQ(probe.gainStage.prepares.load(), 1);
}

TEST(AudioQueueThread, AWorkerEndsAQueueByDestroyQueueOrACondemnEvent)
{
    for (bool byAction : {true, false}) {
        TChainProbe probe(-1, 2);
        TQueueUnderTest test;
        ASSERT_TRUE(test.launch(ProbeChain(probe)));
        test.start();
        std::thread worker([&] {
            if (byAction)
                EXPECT_EQ(test.queue->executeAction(EQueueAction::DestroyQueue), 0);
            else
                test.queue->postEvent(TAny(EventId::CondemnThread_tag{}));
        });
        worker.join(); // returns at once: the main thread carries it out later
        ASSERT_TRUE(test.waitUntilGone()) << byAction;
        EXPECT_EQ(probe.sink.destroyed.load(), 1);
    }
}

TEST(AudioQueueThread, APreparationThatNeedsAnotherSampleRateRestartsThroughTheDevice)
{
    TTestDevice device(256);
    TShownErrors shown;
    TChainProbe probe(-1, 2);
    probe.gainPrepareResult = 1025;
    TQueueUnderTest test;
    ASSERT_TRUE(test.launch(ProbeChain(probe)));
    EXPECT_EQ(test.start(), kQueueSuspended);
    EXPECT_EQ(test.queue->error(), 0);
    EXPECT_EQ(probe.source.afterPasses.load(), 1) << "the element prepared before gets its after-pass";
    EXPECT_EQ(probe.sink.prepares.load(), 0);
    ASSERT_TRUE(PumpUntil([&] { return device.restarts == 1; }));
    EXPECT_TRUE(shown.texts().empty());
}

TEST(AudioQueueThread, EventsReachTheQueueThreadWhileItIsSuspended)
{
    TChainProbe probe(-1, 2);
    TQueueUnderTest test;
    ASSERT_TRUE(test.launch(ProbeChain(probe)));
    test.queue->postEvent(TAny(TEventNewPlaySession{7}));
    ASSERT_TRUE(PumpUntil([&] { return test.queue->playSessionNumber() == 7; }));
    std::thread other([&] { test.queue->postEvent(TAny(TEventNewPlaySession{9})); });
    other.join();
    ASSERT_TRUE(PumpUntil([&] { return test.queue->playSessionNumber() == 9; })) << "through the shared path";
}

TEST(AudioQueueThread, OwnerCodesAnsweredByTheQueue)
{
    TChainProbe probe(-1, 2);
    probe.gainSpeed = 2.0;
    probe.gainLatency = 100;
    TMetaPassRecord meta{11, 12, 3};
    TQueueUnderTest test(QueueOptionBit(EQueueOption::CreatorDriven), &meta);
    ASSERT_TRUE(test.launch(ProbeChain(probe)));
    TAudioQueueThread& queue = *test.queue;

    const TAudioQueueContext* context = nullptr;
    queue.notify(int32_t(EOwnerCode::Context), &context, 0);
    EXPECT_EQ(context, &queue.context());
    uint64_t options = 0;
    queue.notify(int32_t(EOwnerCode::ContextOptions), &options, 0);
    EXPECT_EQ(options, QueueOptionBit(EQueueOption::CreatorDriven));
    EXPECT_EQ(queue.notify(int32_t(EOwnerCode::ProcessingLatency), nullptr, 0), 100);
    queue.notify(int32_t(EOwnerCode::SetFlag13), nullptr, 1);
    EXPECT_EQ(queue.notify(int32_t(EOwnerCode::GetFlag13), nullptr, 0), 1);
    TMetaPassRecord copied;
    EXPECT_EQ(queue.notify(int32_t(EOwnerCode::MetaRecord), &copied, 0), 0);
    EXPECT_EQ(copied.second, 12);
    TSpeedInformation speed;
    queue.notify(int32_t(EOwnerCode::SpeedInformation), &speed, 0);
    EXPECT_EQ(speed.speed, 2.0);
    EXPECT_EQ(speed.firstSampleRate, 48000);
    EXPECT_EQ(queue.notify(999, nullptr, 0), 0);

    SharedRecord* record = SharedRecord::create(3, 4);
    TRetainPtr<SharedRecord> given(record);
    queue.notify(int32_t(EOwnerCode::TakeSharedRecord), &given, 0);
    TRetainPtr<SharedRecord> handedOut;
    queue.notify(int32_t(EOwnerCode::GiveSharedRecord), &handedOut, 0);
    EXPECT_EQ(handedOut.get(), record);
    EXPECT_EQ(record->refCount.load(), 3);
}

TEST(AudioQueueThread, SpeedFactorsThatCancelOutReadAsAlmostOne)
{
    TChainProbe probe(-1, 2);
    probe.gainSpeed = 2.0;
    QList<TPluginNodeGerm> germs = ProbeChain(probe);
    TChainProbe half(-1, 2);
    half.gainSpeed = 0.5;
    germs.insert(2, TPluginNodeGerm(ProbeGainDescriptor(half, "test.gain.half"), 1));
    TQueueUnderTest test;
    ASSERT_TRUE(test.launch(germs));
    TSpeedInformation speed;
    test.queue->notify(int32_t(EOwnerCode::SpeedInformation), &speed, 0);
    EXPECT_EQ(speed.speed, 0.999);
}

TEST(AudioQueueThread, LatencyAccountingSendsTimingOnlyWhenSomeElementHasLatency)
{
    TChainProbe quiet(-1, 2);
    TQueueUnderTest withoutLatency;
    ASSERT_TRUE(withoutLatency.launch(ProbeChain(quiet)));
    EXPECT_EQ(quiet.gainStage.timings.load(), 0);

    TChainProbe delayed(-1, 2);
    delayed.gainLatency = 64;
    TQueueUnderTest withLatency;
    ASSERT_TRUE(withLatency.launch(ProbeChain(delayed)));
    EXPECT_EQ(withLatency.queue->processingLatency(), 64);
    EXPECT_EQ(delayed.source.lastLatencyAfter.load(), 64);
    EXPECT_EQ(delayed.gainStage.lastLatencyAfter.load(), 64);
    EXPECT_EQ(delayed.sink.lastLatencyAfter.load(), 0) << "all of the latency is before the sink";
}

// The pass itself, run by the test while it holds the queue: with metering
// taps, a timing channel and the real-time pool in place it neither
// allocates nor takes a lock.
TEST(AudioQueueThread, APassNeitherAllocatesNorLocks)
{
    TAudioBufferPool pool("TestRealTimePool", 2048);
    pool.prefill(64);
    pool.prepareCurrentThread();
    InstallRealTimeBufferPool(&pool);
    TQueuedMeterSink meters(4096);
    TTestDevice device(512);

    TChainProbe probe(-1, 2);
    const uint64_t options = QueueOptionBit(EQueueOption::DeviceDriven) | QueueOptionBit(EQueueOption::CreatorDriven);
    TQueueUnderTest test(options);
    ASSERT_TRUE(test.launch(ProbeChain(probe)));
    ASSERT_EQ(test.start(options), kQueueMediaStreaming);
    {
        TScopedQueueCommand hold(test.queue->handshake());
        TAudioQueueThread& queue = *test.queue;
        for (TQueueEntry& entry : queue.elements()) {
            APlugin* element = entry.reference->element();
            element->setMeterTap(true);
            entry.reference->send(EPluginOpcode::EnableMetering);
            if (element->timingChannel())
                element->timingChannel()->setEnabled(true);
        }
        queue.block().setAudible(true);
        queue.block().monitorFlags[2] = 1;
        for (int i = 0; i < 4; ++i)
            queue.runPass();
        meters.runTasks();
        ExpectRealTime([&] {
            for (int i = 0; i < 16; ++i)
                queue.runPass();
        });
        EXPECT_GT(meters.waiting(), 0) << "the taps sent their blocks";
        meters.runTasks();
    }
    test.queue->executeAction(EQueueAction::DestroyQueue);
    ASSERT_TRUE(test.waitUntilGone());
    InstallRealTimeBufferPool(nullptr);
}

// The same on the queue thread itself, from the source's processing to the
// sink's, while the queue streams.
TEST(AudioQueueThread, TheElementsOfAPassOnTheQueueThreadNeitherAllocateNorLock)
{
    if (!TRealTimeCheck::available())
        GTEST_SKIP() << "no counting allocator in this build";
    TChainProbe probe(-1, 2);
    probe.checkOnCall = 20;
    TQueueUnderTest test;
    ASSERT_TRUE(test.launch(ProbeChain(probe)));
    test.start();
    ASSERT_TRUE(PumpUntil([&] { return probe.checkedAllocations.load() >= 0; }));
    EXPECT_EQ(probe.checkedAllocations.load(), 0);
    EXPECT_EQ(probe.checkedLocks.load(), 0);
}

} // namespace
