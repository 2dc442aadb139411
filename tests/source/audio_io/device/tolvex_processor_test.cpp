#include "source/audio_engine/events/queue_events.h"
#include "source/audio_io/device/buffer_trans_map.h"
#include "tests/source/audio_io/device/processor_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/real_time_check.h"

#include <QtCore/QLoggingCategory>

#include <atomic>
#include <thread>

namespace {

class TCountingSink final : public ILiveInputSink
{
public:
    void receiveInput(TStampedContainer&& container) override
    {
        ++received;
        lastReferences = container->count.load();
        lastBlock = container.stamp.blockNumber;
    }
    int received = 0;
    int32_t lastReferences = 0;
    int64_t lastBlock = 0;
};

TEST_F(ProcessorFixture, BeforeTheClientIsReadyNothingIsTouched)
{
    processor.setClientReadyToProcess(false);
    queueBlock(0, 0.5);
    process();
    EXPECT_EQ(processor.processedBlockCount(), 0);
    EXPECT_EQ(timer.lastBlockTime(), 0) << "the transport was not ticked";
    EXPECT_EQ(stream.outputRingSize(), 1) << "the stream was not touched";
    processor.setClientReadyToProcess(true);
    processor.setHoldProcessing(true);
    process();
    EXPECT_EQ(processor.processedBlockCount(), 0) << "held while a configuration is re-applied";
}

TEST_F(ProcessorFixture, EachBlockTicksTheTransportStampsTheContainerAndPublishesTheCount)
{
    queueBlock(0, 0.5);
    process(3);
    EXPECT_EQ(processor.processedBlockCount(), 3);
    EXPECT_EQ(stream.blockCountSignal().published(), 3);
    EXPECT_EQ(timer.lastBlockTime(), stamp - 1000000);
    EXPECT_EQ(timer.position(), 3 * kBlock);
}

TEST_F(ProcessorFixture, ABlockSizeChangeLatchesAndAsksTheMainThreadForOneEmergencyStop)
{
    int stops = 0;
    processor.setEmergencyStopHandler([&stops] { ++stops; });
    process();
    ASSERT_EQ(processor.processedBlockCount(), 1);
    manager.blockSize = 128;
    process(3);
    EXPECT_TRUE(processor.isEmergencyLatched());
    EXPECT_EQ(processor.processedBlockCount(), 1) << "latched: nothing more happens";
    processor.drainEvents();
    EXPECT_EQ(stops, 1);
    processor.drainEvents();
    EXPECT_EQ(stops, 1);
    processor.doBeforeLaunchingThread();
    EXPECT_FALSE(processor.isEmergencyLatched());
    processor.setClientReadyToProcess(true);
    process();
    EXPECT_EQ(processor.processedBlockCount(), 2) << "the new block size is known from the next start";
}

TEST_F(ProcessorFixture, WithoutAContainerEachCallSaysNoBufferAndTheCountStays)
{
    stream.prepareStreaming(&device, 0, kRate, TStreamingBlockLayout{kBlock, kQueue}, {}, true);
    QLoggingCategory::setFilterRules(QStringLiteral("Log.AudioStreamingTiming.info=true"));
    stream.warningsChannel()->refreshEnabled();
    TLogCapture capture;
    process(3);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(processor.processedBlockCount(), 0);
    int entries = 0;
    QByteArray text;
    int64_t time = 0;
    uint32_t code = 0;
    while (stream.warningsChannel()->takeText(text, time, code)) {
        EXPECT_EQ(text, QByteArray("TTolvexProcessor::No Buffer"));
        EXPECT_EQ(code, 2u);
        ++entries;
    }
    EXPECT_EQ(entries, 3);
    int warnings = 0;
    for (const TCapturedMessage& message : capture.take())
        warnings += message.text.contains(QStringLiteral("handleNoBuffer")) ? 1 : 0;
    EXPECT_LE(warnings, 1) << "once per run";
}

TEST_F(ProcessorFixture, ANewPlaySessionDuringAFadeOutWaitsForTheNextBlock)
{
    processor.postEvent(TAny(TEventNewPlaySession{1}));
    process();
    ASSERT_EQ(processor.currentPlaySession(), 1);
    processor.postEvent(TAny(EventId::FadeOutTransition_tag{}));
    processor.postEvent(TAny(TEventNewPlaySession{2}));
    process();
    EXPECT_EQ(processor.currentPlaySession(), 1) << "deferred while the fade-out is pending";
    process();
    EXPECT_EQ(processor.currentPlaySession(), 2);
}

TEST_F(ProcessorFixture, EventsAreDroppedWhileTheDeviceIsNotStarted)
{
    manager.started = false;
    EXPECT_FALSE(processor.postEvent(TAny(TEventNewPlaySession{5})));
    manager.started = true;
    for (int i = 0; i < TTolvexProcessor::kEventQueueCapacity; ++i)
        EXPECT_TRUE(processor.postEvent(TAny(TEventDropOutPotential{false})));
    EXPECT_FALSE(processor.postEvent(TAny(TEventDropOutPotential{false}))) << "a full queue drops";
}

TEST_F(ProcessorFixture, EverySinkGetsEveryContainerAndASingleSinkTheReferenceItself)
{
    auto first = std::make_shared<TCountingSink>();
    auto second = std::make_shared<TCountingSink>();
    processor.postEvent(TAny(TEventRegisterLiveInputSink{first}));
    processor.postEvent(TAny(TEventRegisterLiveInputSink{second}));
    process(2);
    EXPECT_EQ(first->received, 2);
    EXPECT_EQ(second->received, 2);
    EXPECT_EQ(first->lastBlock, 2);
    processor.postEvent(TAny(TEventUnregisterLiveInputSink{second}));
    // The input ring keeps one reference; the sink holds the other.
    process();
    EXPECT_EQ(processor.liveInputSinkCount(), 1);
    EXPECT_EQ(first->received, 3);
    EXPECT_EQ(second->received, 2);
    EXPECT_EQ(first->lastReferences, 2) << "moved in: the processor kept no reference";
    processor.drainEvents(); // the retired unregistration lets the sink go on this thread
}

TEST_F(ProcessorFixture, TheStatisticsAreSkippedNotWaitedForWhileAReaderHoldsThem)
{
    queueBlock(0, 0.5);
    process();
    const TProcessorStatistics before = processor.statistics();
    EXPECT_EQ(before.position, 0);
    queueBlock(0, 0.5);
    processor.statisticsMutex().lock();
    process();
    processor.statisticsMutex().unlock();
    EXPECT_EQ(processor.processedBlockCount(), 2);
    EXPECT_EQ(processor.statistics().position, before.position) << "the busy snapshot was skipped";
    queueBlock(0, 0.5);
    process();
    EXPECT_EQ(processor.statistics().position, 2 * kBlock);
}

TEST_F(ProcessorFixture, TheSnapshotAnswersThePositionForItsSession)
{
    TProcessorStatistics snapshot;
    snapshot.position = 480;
    snapshot.session = 3;
    EXPECT_EQ(snapshot.positionFor(3, 100), 480);
    EXPECT_EQ(snapshot.positionFor(4, 100), 100);
    EXPECT_EQ(snapshot.positionFor(0, 0), -1);
}

TEST_F(ProcessorFixture, ARetiredSpeakerMapIsReleasedOnTheMainThread)
{
    TOutputTranslation::Ptr first(new TOutputTranslation({{0, 0}}, 1.0, false));
    TOutputTranslation::Ptr second(new TOutputTranslation({{0, 0}}, 0.5, false));
    processor.postEvent(TAny(first));
    process();
    processor.postEvent(TAny(second));
    process();
    EXPECT_EQ(first->referenceCount(), 2) << "this test's and the outbound queue's";
    processor.drainEvents();
    EXPECT_EQ(first->referenceCount(), 1);
}

TEST_F(ProcessorFixture, ABufferTranslationMapReachesTheStreamAndTheOldListGoesBack)
{
    processor.postEvent(TAny(TEventTolvexBufferTransMap{{{0, 5}}, 1}));
    processor.postEvent(TAny(TEventTolvexBufferTransMap{{{2, 3}, {4, 5}}, 0}));
    process();
    EXPECT_EQ(stream.loopBackPairs(), (TBufferTransMap{{0, 5}}));
    EXPECT_EQ(stream.monitorPairs(), (TBufferTransMap{{2, 3}, {4, 5}}));
    EXPECT_EQ(processor.drainEvents(), 2);
}

TEST_F(ProcessorFixture, AWarmCallbackNeitherAllocatesNorLocks)
{
    processor.postEvent(TAny(TEventNewPlaySession{1}));
    for (int i = 0; i < kQueue; ++i)
        queueBlock(1, 0.25, i == 0 ? 1 : 3);
    process(kQueue + 2); // warm: thread named, stack made, regulation done
    for (int round = 0; round < 8; ++round) {
        queueBlock(1, 0.25);
        ExpectRealTime([&] { processor.process(stamp, deviceTime); });
        stamp += 1000000;
        deviceTime += kBlock;
    }
    EXPECT_EQ(out(0)[kBlock - 1], 0.25);
}

// Buffer translation maps sent through the program's processor.
class BufferTransMap : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        previous = SetTolvexProcessor(&processor);
        ResetBufferTransMap();
        ResetBufferTransMapUnlessOwner(-12345); // no owner left
        process();
        processor.drainEvents();
    }
    void TearDown() override { SetTolvexProcessor(previous); }
    // The maps that reached the device thread since the last call.
    int sent()
    {
        process();
        return processor.drainEvents();
    }

    TTolvexProcessor* previous = nullptr;
    const TBufferTransMap map{{1, 2}, {3, 4}};
};

TEST_F(BufferTransMap, PublishingTheSameMapTwiceSendsOnceAndUpdatesTheOwner)
{
    PublishBufferTransMap(map, 7);
    PublishBufferTransMap(map, 8);
    EXPECT_EQ(sent(), 1);
    EXPECT_EQ(BufferTransMapOwner(), 8);
    EXPECT_EQ(stream.monitorPairs(), map);
}

TEST_F(BufferTransMap, ResettingUnlessOwnerActsOnlyForAnotherOwner)
{
    PublishBufferTransMap(map, 7);
    sent();
    ResetBufferTransMapUnlessOwner(7);
    EXPECT_EQ(sent(), 0);
    ResetBufferTransMapUnlessOwner(9);
    EXPECT_EQ(sent(), 1) << "the empty map";
    EXPECT_TRUE(stream.monitorPairs().empty());
    EXPECT_EQ(BufferTransMapOwner(), 0);
    ResetBufferTransMapUnlessOwner(9);
    EXPECT_EQ(sent(), 0) << "no owner stored";
}

TEST_F(BufferTransMap, ResettingAnEmptyMapSendsNothingButClearsTheOwner)
{
    PublishBufferTransMap({}, 4);
    EXPECT_EQ(sent(), 0);
    ResetBufferTransMap();
    EXPECT_EQ(sent(), 0);
    EXPECT_EQ(BufferTransMapOwner(), 0);
}

TEST_F(BufferTransMap, TheLoopBackListIsAlwaysSent)
{
    PublishBufferTransMap(map, 0);
    sent();
    SendBufferTransMap(map);
    EXPECT_EQ(sent(), 1);
    EXPECT_EQ(stream.loopBackPairs(), map);
    SendEmptyBufferTransMap();
    EXPECT_EQ(sent(), 1);
    EXPECT_TRUE(stream.loopBackPairs().empty());
}

TEST_F(BufferTransMap, AMapDroppedWhileTheDeviceIsStoppedIsSentByTheNextPublication)
{
    manager.started = false;
    PublishBufferTransMap(map, 3);
    manager.started = true;
    EXPECT_EQ(sent(), 0);
    EXPECT_TRUE(LastPublishedBufferTransMap().empty()) << "dropped, so not remembered as published";
    EXPECT_EQ(BufferTransMapOwner(), 3);
    PublishBufferTransMap(map, 3);
    EXPECT_EQ(sent(), 1);
    EXPECT_EQ(stream.monitorPairs(), map);
    PublishBufferTransMap(map, 3);
    EXPECT_EQ(sent(), 0) << "now it is the last published one";
}

} // namespace
