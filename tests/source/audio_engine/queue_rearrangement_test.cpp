#include "tests/source/audio_engine/engine_test_support.h"
#include "tests/source/audio_engine/fake_device.h"
#include "tests/source/audio_engine/queue_options.h"
#include "tests/source/audio_engine/test_chain.h"

#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

// A descriptor whose factory makes a test element, set up by the test and
// kept in a slot so that the test reaches it after the launch.
TPluginDescriptorHandle ElementDescriptor(const char* name, TElementLog& log, TTestElement** slot,
                                          std::function<void(TTestElement&)> setup = {},
                                          int32_t kind = kPluginKindMasterSectionBuiltIn)
{
    TPluginDescriptorHandle descriptor = TPluginDescriptor::make(QString::fromLatin1(name), kind, QByteArray(name));
    descriptor->elementFactory = [&log, slot, setup](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        auto* element = new TTestElement(d, c.owner, &log);
        if (setup)
            setup(*element);
        if (slot)
            *slot = element;
        return &element->reference();
    };
    return descriptor;
}

// A queue for one test, destroyed with it.
struct TQueueHolder
{
    explicit TQueueHolder(TAudioQueueThread* made)
        : queue(made)
        , guard(made)
    {
    }
    ~TQueueHolder()
    {
        if (guard && guard->isRunning()) {
            guard->executeAction(EQueueAction::DestroyQueue);
            PumpUntil([&] { return guard.isNull(); }, 5s);
        }
        if (guard && !guard->isRunning())
            delete guard.data();
    }
    TAudioQueueThread* queue;
    QPointer<TAudioQueueThread> guard;
};

// A source whose format queries answer 0; it records what it is offered and
// asks to be inserted again at every reconnection.
class TFormatlessSource final : public ASourcePlugin
{
public:
    TFormatlessSource(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, int32_t* offered)
        : ASourcePlugin(descriptor, owner)
        , m_offered(offered)
    {
    }
    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr&) override
    {
        m_offered[0] = sampleRate;
        m_offered[1] = channelCount;
        m_inputChannels = channelCount;
        sampleRate = 0;
        channelCount = 0;
        markReinsertNeeded();
        return 0;
    }
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override { return block.blockFrames; }
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

private:
    int32_t* m_offered;
};

TEST(QueueRearrangement, ASourceWithoutFormatStartsTheWalkAt44100HzAndTwoChannels)
{
    int32_t offered[2] = {-1, -1};
    TPluginDescriptorHandle source = TPluginDescriptor::make("Formatless", kPluginKindSystem, "formatless");
    source->elementFactory = [&offered](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        return &(new TFormatlessSource(d, c.owner, offered))->reference();
    };
    TElementLog log;
    TQueueHolder holder(new TAudioQueueThread(TAudioQueueContext(), "Rendering Audio Queue"));
    ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(
        {TPluginNodeGerm(source, 0), TPluginNodeGerm(ElementDescriptor("Stage", log, nullptr), 1)}, 3));
    offered[0] = offered[1] = -1;
    EXPECT_TRUE(holder.queue->rearrangeQueue().succeeded);
    EXPECT_EQ(offered[0], 44100) << "not the source's own answer of 0";
    EXPECT_EQ(offered[1], 2);
}

struct THoldRateCase
{
    const char* name;
    uint8_t playbackSwitch;
    uint64_t options;
    int32_t expectedRate;
};

TEST(QueueRearrangement, MasterSectionStagesOfAPlaybackQueueThatDoesNotPlayKeepTheSourceRate)
{
    TFakeDevice device(64);
    const THoldRateCase cases[] = {
        {"master section off, playback queue", 0, kDeviceQueue, 48000},
        {"master section on, playback queue", 1, kDeviceQueue, 96000},
        {"master section off, rendering queue", 0, 0, 96000},
    };
    for (const THoldRateCase& c : cases) {
        MasterSectionPlaybackSwitch().store(c.playbackSwitch);
        TChainProbe probe(-1, 2);
        TElementLog log;
        TTestElement* resampler = nullptr;
        TTestElement* after = nullptr;
        QList<TPluginNodeGerm> germs = ProbeChain(probe);
        germs.insert(1, TPluginNodeGerm(ElementDescriptor("Resampler stage", log, &resampler,
                                                          [](TTestElement& e) { e.outputRateOverride = 96000; }),
                                        3));
        germs.insert(2, TPluginNodeGerm(ElementDescriptor("After", log, &after), 4));
        TQueueHolder holder(new TAudioQueueThread(TAudioQueueContext(c.options), "Queue"));
        ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(germs, 3)) << c.name;
        holder.queue->rearrangeQueue();
        EXPECT_EQ(after->inputSampleRate(), c.expectedRate) << c.name;
        EXPECT_EQ(resampler->outputSampleRate(), 96000) << c.name;
    }
    MasterSectionPlaybackSwitch().store(kPlaybackSwitchUnset);
}

TEST(QueueRearrangement, LatenciesAreSentAsStreamTimingOnlyWhenThereAreAny)
{
    for (const int32_t latency : {0, 100}) {
        TChainProbe probe(-1, 2);
        probe.gainLatency = latency;
        TQueueHolder holder(new TAudioQueueThread(TAudioQueueContext(), "Queue"));
        ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(ProbeChain(probe), 3));
        holder.queue->rearrangeQueue();
        if (latency == 0) {
            EXPECT_EQ(probe.gainStage.timings.load(), 0) << "a chain without latency hears no timing";
            continue;
        }
        EXPECT_EQ(holder.queue->processingLatency(), 100);
        EXPECT_EQ(probe.source.lastLatencyAfter.load(), 100);
        EXPECT_EQ(probe.gainStage.lastLatencyAfter.load(), 100) << "its own latency follows it";
        EXPECT_EQ(probe.sink.lastLatencyAfter.load(), 0);
    }
}

struct TSpeedCase
{
    std::vector<double> factors;
    double speed;
};

TEST(QueueRearrangement, SpeedInformationMultipliesTheFactorsAndMarksAnEvenProduct)
{
    const TSpeedCase cases[] = {
        {{1.0, 1.0}, 1.0},
        {{2.0}, 2.0},
        {{2.0, 0.5}, 0.999},
        {{-1.0, 2.0}, -1.0},
        {{2.0, 3.0}, 6.0},
    };
    for (const TSpeedCase& c : cases) {
        TChainProbe probe(-1, 2);
        TElementLog log;
        QList<TPluginNodeGerm> germs = ProbeChain(probe);
        int index = 1;
        for (double factor : c.factors) {
            const QByteArray name = "Speed " + QByteArray::number(index);
            germs.insert(index++, TPluginNodeGerm(ElementDescriptor(name.constData(), log, nullptr,
                                                                    [factor](TTestElement& e) { e.speedFactor = factor; }),
                                                  1));
        }
        TQueueHolder holder(new TAudioQueueThread(TAudioQueueContext(), "Queue"));
        ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(germs, 3));
        TSpeedInformation information;
        EXPECT_EQ(holder.queue->notify(int32_t(EOwnerCode::SpeedInformation), &information, 0), 1);
        EXPECT_DOUBLE_EQ(information.speed, c.speed) << c.factors.size() << " factors";
        EXPECT_EQ(information.firstSampleRate, 48000);
        EXPECT_EQ(information.lastSampleRate, 48000);
    }
}

TEST(QueueRearrangement, PushThroughRunsFramesThroughTheRestOfACreatorDrivenChain)
{
    constexpr int32_t frames = 300;
    TChainProbe probe(frames, 2);
    TQueueHolder holder(new TAudioQueueThread(TAudioQueueContext(kCreatorQueue), "Queue"));
    ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(ProbeChain(probe), 3));
    std::vector<double> left(frames);
    std::vector<double> right(frames);
    for (int32_t i = 0; i < frames; ++i) {
        left[std::size_t(i)] = SignalValue(i, 0);
        right[std::size_t(i)] = SignalValue(i, 1);
    }
    const double* channels[] = {left.data(), right.data()};
    TPushRequest request;
    request.channels = channels;
    request.frames = frames;
    request.channelCount = 2;
    request.after = holder.queue->elements()[0].reference;

    TScopedQueueCommand command(holder.queue->handshake()); // as inside a pass of the source
    TPushRequest none = request;
    none.frames = 0;
    EXPECT_EQ(holder.queue->notify(int32_t(EOwnerCode::PushThrough), &none, 0), 1);
    EXPECT_EQ(probe.consumed.load(), 0) << "nothing to push";
    EXPECT_EQ(holder.queue->notify(int32_t(EOwnerCode::PushThrough), &request, 0), 1);
    ASSERT_EQ(probe.consumed.load(), frames);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i)
            ASSERT_EQ(probe.captured[std::size_t(c)][std::size_t(i)], SignalValue(i, c) * 0.5) << i;
    EXPECT_EQ(probe.source.processed.load(), 0) << "the frames enter after the source";
}

TEST(QueueRearrangement, PushThroughIsRefusedOutsideCreatorDrivenQueuesAndAFailureStopsTheQueue)
{
    TChainProbe probe(100, 2);
    TQueueHolder plain(new TAudioQueueThread(TAudioQueueContext(), "Queue"));
    ASSERT_TRUE(plain.queue->setupPluginsAndLaunchThread(ProbeChain(probe), 3));
    TPushRequest request;
    request.frames = 100;
    request.channelCount = 2;
    {
        TScopedQueueCommand command(plain.queue->handshake());
        EXPECT_EQ(plain.queue->notify(int32_t(EOwnerCode::PushThrough), &request, 0), 0);
    }

    TChainProbe failing(100, 2);
    failing.gainAnswerOnCall = 0;
    failing.gainAnswer = -5;
    TQueueHolder creator(new TAudioQueueThread(TAudioQueueContext(kCreatorQueue), "Queue"));
    ASSERT_TRUE(creator.queue->setupPluginsAndLaunchThread(ProbeChain(failing), 3));
    TScopedQueueCommand command(creator.queue->handshake());
    EXPECT_EQ(creator.queue->notify(int32_t(EOwnerCode::PushThrough), &request, 0), 0) << "silence that fails";
    EXPECT_EQ(creator.queue->error(), 1002);
    EXPECT_EQ(creator.queue->status(), kQueueSuspended);
}

TEST(QueueRearrangement, ANewElementJoinsTheChainOrIsReleasedWhenItCannotBeInserted)
{
    struct TInsertionCase
    {
        const char* name;
        int32_t insertResult;
        bool stays;
        bool bypassed;
        bool succeeded;
    };
    TFakeDevice device(64);
    const TInsertionCase cases[] = {
        {"accepted", 0, true, false, true},
        {"notice 1008", 1008, true, true, false},
        {"refused 1005", 1005, false, false, true}, // the second walk, without it, succeeds
    };
    for (const TInsertionCase& c : cases) {
        QLoggingCategory::setFilterRules(QStringLiteral("Log.AudioQueue.info=true"));
        TLogCapture capture;
        TChainProbe probe(-1, 2);
        TElementLog log; // outlives the queue that releases the element
        TQueueHolder holder(new TPlaybackQueueThread(TAudioQueueContext(kDeviceQueue)));
        ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(ProbeChain(probe), 3)) << c.name;

        auto* element = new TTestElement(TestDescriptor("Inserted"), holder.queue, &log);
        element->insertResult = c.insertResult;
        TElementInsertion insertion;
        insertion.before = holder.queue->elements()[2].reference; // before the sink
        insertion.element = &element->reference();
        insertion.stageKind = 1;
        const TRearrangeResult result = holder.queue->rearrangeQueue(&insertion);
        QLoggingCategory::setFilterRules(QString());

        EXPECT_EQ(result.succeeded, c.succeeded) << c.name;
        EXPECT_EQ(holder.queue->elements().size(), c.stays ? 4 : 3) << c.name;
        if (c.stays) {
            EXPECT_EQ(holder.queue->elements().indexOf(&element->reference()), 2) << c.name;
            EXPECT_EQ(result.inserted, element) << c.name;
            EXPECT_EQ(element->isBypassed(), c.bypassed) << c.name;
        } else {
            EXPECT_EQ(log.destroyed, 1) << c.name << ": released";
            EXPECT_EQ(result.inserted, nullptr) << c.name;
            bool secondPass = false;
            for (const QString& text : capture.texts())
                secondPass = secondPass || text == QLatin1StringView("Rearrange; pass #2");
            EXPECT_TRUE(secondPass) << c.name;
        }
    }
}

TEST(QueueRearrangement, AnElementThatCannotReconnectIsBypassedAndTheStreamRestarts)
{
    TFakeDevice device(64);
    struct TCase
    {
        const char* name;
        int32_t kind;
        bool bypassed;
    };
    const TCase cases[] = {
        {"Stage", kPluginKindMasterSectionBuiltIn, true},
        {kPlaybackOutputName, kPluginKindSystem, false},
    };
    for (const TCase& c : cases) {
        TChainProbe probe(-1, 2);
        TElementLog log;
        TTestElement* failing = nullptr;
        QList<TPluginNodeGerm> germs = ProbeChain(probe);
        germs.insert(1, TPluginNodeGerm(ElementDescriptor(c.name, log, &failing, {}, c.kind), 1));
        TQueueHolder holder(new TAudioQueueThread(TAudioQueueContext(kDeviceQueue), "Queue"));
        ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(germs, 3));
        ASSERT_EQ(holder.queue->executeAction(EQueueAction::StartMediaStreaming), kQueueMediaStreaming);
        device.restarts = 0;

        failing->insertResult = 1005;
        failing->markReinsertNeeded();
        const TRearrangeResult result = holder.queue->rearrangeQueue();
        EXPECT_FALSE(result.succeeded) << c.name;
        EXPECT_EQ(failing->isBypassed(), c.bypassed) << c.name;
        EXPECT_EQ(holder.queue->status(), kQueueSuspended) << c.name;
        EXPECT_TRUE(PumpUntil([&] { return device.restarts.load() == 1; })) << c.name << ": playback restarts";
    }
}

// Counts the frames that reach it and checks that they follow the signal.
class TContinuitySink final : public ASinkPlugin
{
public:
    TContinuitySink(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, std::atomic<int64_t>& consumed,
                    std::atomic<int64_t>& mismatches)
        : ASinkPlugin(descriptor, owner)
        , m_consumed(consumed)
        , m_mismatches(mismatches)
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
        const int64_t at = m_consumed.load();
        for (int32_t i = 0; i < block.blockFrames; ++i) {
            if (block.inputChannels[0][i] != SignalValue(at + i, 0) * 0.5)
                m_mismatches.fetch_add(1);
        }
        m_consumed.store(at + block.blockFrames);
        return block.blockFrames;
    }
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

private:
    std::atomic<int64_t>& m_consumed;
    std::atomic<int64_t>& m_mismatches;
};

TEST(QueueRearrangement, InsertingIntoARunningPlaybackQueueLosesNoBlock)
{
    TFakeDevice device(64);
    // A source whose format equals the first request is not inserted again.
    TChainProbe probe(-1, 2);
    probe.sampleRate = 44100;
    std::atomic<int64_t> consumed{0};
    std::atomic<int64_t> mismatches{0};
    TPluginDescriptorHandle sink = TPluginDescriptor::make("Checking Sink", kPluginKindSystem, "checking.sink");
    sink->elementFactory = [&](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        return &(new TContinuitySink(d, c.owner, consumed, mismatches))->reference();
    };
    QList<TPluginNodeGerm> germs = ProbeChain(probe);
    germs[2] = TPluginNodeGerm(sink, 8);
    std::atomic<int> insertedBlocks{0};
    TElementLog log; // both outlive the queue
    TQueueHolder holder(new TPlaybackQueueThread(TAudioQueueContext(kDeviceQueue)));
    ASSERT_TRUE(holder.queue->setupPluginsAndLaunchThread(germs, 3));
    ASSERT_EQ(holder.queue->executeAction(EQueueAction::StartMediaStreaming), kQueueMediaStreaming);
    ASSERT_TRUE(PumpUntil([&] { return consumed.load() > 64 * 100; }));

    auto* element = new TTestElement(TestDescriptor("Pass-through"), holder.queue, &log);
    element->processHook = [&insertedBlocks](TAudioQueueBlock& block) -> TAudioQueueResult {
        ++insertedBlocks;
        return block.blockFrames;
    };
    TElementInsertion insertion;
    insertion.before = holder.queue->elements()[2].reference;
    insertion.element = &element->reference();
    insertion.stageKind = 1;
    const TRearrangeResult result = holder.queue->rearrangeQueue(&insertion);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(log.prepares, 1) << "a streaming queue prepares its new element at once";
    const int64_t atInsertion = consumed.load();
    ASSERT_TRUE(PumpUntil([&] { return consumed.load() > atInsertion + 64 * 100; }));
    holder.queue->executeAction(EQueueAction::Suspend);

    EXPECT_GT(insertedBlocks.load(), 0);
    EXPECT_EQ(mismatches.load(), 0) << "every frame arrived once and in order";
    EXPECT_EQ(consumed.load(), probe.produced.load());
}

} // namespace
