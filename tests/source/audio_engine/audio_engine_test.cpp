#include "tests/source/audio_engine/engine_test_support.h"
#include "tests/source/audio_engine/fake_device.h"
#include "tests/source/audio_engine/queue_options.h"
#include "tests/source/audio_engine/test_chain.h"

#include "foundation/logging/log_categories.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/hooks/application_hooks.h"
#include "source/audio_engine/hooks/master_section_state.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"
#include "tests/support/real_time_check.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The engine as the settings load makes it, deleted at the end of each test.
class EngineObject : public ::testing::Test
{
protected:
    void SetUp() override { engine = CreateAudioEngine(); }
    void TearDown() override
    {
        engine->stop();
        DeleteAudioEngine();
    }

    TAudioEngine* engine = nullptr;
};

// What the master section was told; outlives it.
struct TMasterSectionLog
{
    int unloads = 0;
    int feedingStarts = 0;
    int feedingEnds = 0;
    int deleted = 0;
};

// A master section that builds a playback queue of the probe chain.
class TFakeMasterSection final : public IEngineMasterSection
{
public:
    TFakeMasterSection(TChainProbe& probe, TMasterSectionLog& log)
        : m_probe(probe)
        , m_log(log)
    {
    }
    ~TFakeMasterSection() override { ++m_log.deleted; }

    TThreadSessionId buildPlaybackQueue(TAudioEngine& engine) override
    {
        TAudioQueueThread* queue = engine.createQueueThread(TAudioQueueContext(kDeviceQueue));
        if (!queue->setupPluginsAndLaunchThread(ProbeChain(m_probe), 3))
            return {};
        return queue->id();
    }
    void unloadAllPlugins() override { ++m_log.unloads; }
    void beginInputFeeding() override { ++m_log.feedingStarts; }
    void endInputFeeding() override { ++m_log.feedingEnds; }

private:
    TChainProbe& m_probe;
    TMasterSectionLog& m_log;
};

// A rendering queue made by the engine and launched with the probe chain.
TThreadSessionId StartProbeQueue(TAudioEngine& engine, TChainProbe& probe, uint64_t options = 0)
{
    return engine.startRenderingQueue(nullptr, TAudioQueueContext(options), ProbeChain(probe), 3);
}

TEST_F(EngineObject, TheMasterSectionBuildsThePlaybackQueueWhichActionFourCannotDestroy)
{
    TFakeDevice device(64);
    TChainProbe probe(-1, 2);
    TMasterSectionLog log;
    engine->setMasterSection(new TFakeMasterSection(probe, log));
    TPlaybackQueueThread* playback = engine->playbackQueue();
    ASSERT_NE(playback, nullptr);
    EXPECT_EQ(playback->objectName(), QStringLiteral("Playback Audio Queue"));
    EXPECT_TRUE(engine->hasQueue(engine->playbackQueueId()));

    EXPECT_FALSE(engine->queueAction(engine->playbackQueueId(), EQueueAction::DestroyQueue));
    EXPECT_TRUE(engine->hasQueue(engine->playbackQueueId()));
    EXPECT_TRUE(playback->isRunning());
    EXPECT_TRUE(engine->queueAction(engine->playbackQueueId(), EQueueAction::StartMediaStreaming));
    EXPECT_TRUE(engine->isPlaying()) << "an action that leaves the playback queue streaming sets playing";
    EXPECT_TRUE(engine->queueAction(engine->playbackQueueId(), EQueueAction::Suspend));

    engine->stop();
    EXPECT_EQ(log.unloads, 1) << "the master section unloads its plug-ins first";
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(engine->queueCount(), 0);
    EXPECT_EQ(engine->playbackQueue(), nullptr);
}

TEST_F(EngineObject, UnknownIdsAreRefusedAndCountAsFailedQueues)
{
    const TThreadSessionId unknown(987654321);
    EXPECT_FALSE(engine->queueAction(unknown, EQueueAction::StartMediaStreaming));
    EXPECT_FALSE(engine->queueAction(unknown, EQueueAction::DestroyQueue));
    EXPECT_TRUE(engine->queueHasError(unknown));
    EXPECT_EQ(engine->findQueue(unknown), nullptr);
    EXPECT_FALSE(engine->startOrDiscardQueue(unknown, true).isValid());
}

TEST_F(EngineObject, LookupsFindEveryQueueAroundTheSearchLimit)
{
    // Up to 8 queues the registry is scanned, beyond it bisected.
    std::vector<TAudioQueueThread*> queues;
    for (int i = 0; i < 12; ++i) {
        queues.push_back(engine->createQueueThread(TAudioQueueContext()));
        for (TAudioQueueThread* queue : queues)
            ASSERT_EQ(engine->findQueue(queue->id()), queue) << queues.size() << " queues";
    }
    for (TAudioQueueThread* queue : queues)
        delete queue;
    EXPECT_EQ(engine->queueCount(), 0) << "a destroyed queue leaves the registry";
}

TEST_F(EngineObject, RenderingQueuesRunToTheirEndAndActionFourWaitsForThem)
{
    TChainProbe finite(3000, 2);
    const TThreadSessionId finished = StartProbeQueue(*engine, finite);
    ASSERT_TRUE(finished.isValid());
    EXPECT_EQ(engine->startOrDiscardQueue(finished, true), finished);
    ASSERT_TRUE(PumpUntil([&] { return !engine->hasQueue(finished); }, 5s));
    EXPECT_EQ(finite.consumed.load(), 3000);

    TChainProbe endless(-1, 2);
    const TThreadSessionId running = StartProbeQueue(*engine, endless);
    ASSERT_TRUE(engine->queueAction(running, EQueueAction::StartMediaStreaming));
    EXPECT_TRUE(engine->queueAction(running, EQueueAction::DestroyQueue));
    EXPECT_FALSE(engine->hasQueue(running)) << "action 4 returns once the queue is gone";

    TChainProbe failing(-1, 2);
    failing.gainPrepareResult = 1005;
    const TThreadSessionId discarded = StartProbeQueue(*engine, failing);
    ASSERT_TRUE(discarded.isValid());
    EXPECT_FALSE(engine->startOrDiscardQueue(discarded, true).isValid()) << "a start that fails discards the queue";
    ASSERT_TRUE(PumpUntil([&] { return !engine->hasQueue(discarded); }, 5s));
}

TEST_F(EngineObject, AQueueThatDoesNotDieIsGivenUpOnAfterThreeSecondsWithOneWarning)
{
    QLoggingCategory::setFilterRules(QStringLiteral("Log.NoGoZone.warning=true"));
    TLogCapture log;
    TAudioQueueThread* stuck = engine->createQueueThread(TAudioQueueContext()); // never launched, never dies
    const auto countWarnings = [&log] {
        int n = 0;
        for (const QString& text : log.texts())
            n += text.contains(QLatin1StringView("waitAudioQueueAlmostKilled (363)")) ? 1 : 0;
        return n;
    };
    // The warning is given once per process: a repeated run of this test sees none.
    static bool firstRun = true;
    engine->waitAudioQueueAlmostKilled(stuck->id());
    EXPECT_EQ(countWarnings(), firstRun ? 1 : 0);
    firstRun = false;
    engine->waitAudioQueueAlmostKilled(stuck->id());
    EXPECT_EQ(countWarnings(), 0) << "once per run";
    QLoggingCategory::setFilterRules(QString());
    delete stuck;
}

TEST_F(EngineObject, OpcodePacksComeFromTheRightFactoryOrTellTheyFailed)
{
    struct TCase
    {
        const char* name;
        int32_t kind;
        int factory; // 0 none, 1 makes a pack, 2 throws
        bool expectPack;
        bool expectFailed;
    };
    const TCase cases[] = {
        {"kind 4 without factory", 4, 0, false, true},
        {"built-in without factory", kPluginKindMasterSectionBuiltIn, 0, false, false},
        {"meta pass without factory", kPluginKindMetaPass, 0, false, false},
        {"built-in with factory", kPluginKindMasterSectionBuiltIn, 1, true, false},
        {"throwing factory", kPluginKindMasterSectionBuiltIn, 2, false, true},
        {"hosted without hosting", kPluginKindVst3, 1, false, true},
    };
    for (const TCase& c : cases) {
        TPluginDescriptorHandle descriptor = TestDescriptor(c.name, c.kind);
        if (c.factory == 1)
            descriptor->packFactory = [](const TPluginDescriptorHandle&) { return new TTestPack(2); };
        if (c.factory == 2)
            descriptor->packFactory = [](const TPluginDescriptorHandle&) -> AOpcodePack* { throw std::runtime_error("x"); };
        bool failed = false;
        AOpcodePack* pack = engine->createOpcodePack(descriptor, nullptr, failed);
        EXPECT_EQ(pack != nullptr, c.expectPack) << c.name;
        EXPECT_EQ(failed, c.expectFailed) << c.name;
        TAudioEngine::deleteOpcodePack(pack);
    }

    TAudioEngine::setHostedPackFactory(
        [](const TPluginDescriptorHandle&, const void*, intptr_t) -> AOpcodePack* { return nullptr; });
    bool failed = false;
    EXPECT_EQ(engine->createOpcodePack(TestDescriptor("refused", kPluginKindVst3), nullptr, failed), nullptr);
    EXPECT_TRUE(failed) << "a hosted pack whose initialisation fails";
    TAudioEngine::setHostedPackFactory({});
}

TEST_F(EngineObject, ANewPlaySessionReachesTheDeviceAndEveryRealTimeQueue)
{
    TFakeDevice device(64);
    TChainProbe rendering(-1, 2);
    TChainProbe live(-1, 2);
    const TThreadSessionId renderingId = StartProbeQueue(*engine, rendering);
    const TThreadSessionId liveId = StartProbeQueue(*engine, live, kDeviceQueue | QueueOptionBit(EQueueOption::CreatorDriven));
    ASSERT_TRUE(renderingId.isValid() && liveId.isValid());

    const uint8_t session = engine->renewPlaySession();
    EXPECT_NE(session, 0);
    EXPECT_EQ(device.lastSession.load(), session);
    EXPECT_EQ(engine->playSession(), session);
    ASSERT_TRUE(PumpUntil([&] { return engine->findQueue(liveId)->playSessionNumber() == session; }));
    PumpFor(20ms);
    EXPECT_NE(engine->findQueue(renderingId)->playSessionNumber(), session) << "a queue without the device hears nothing";
    engine->stop(); // the queues go before the probes their elements write to
}

// Takes one parameter vector of the engine's pool in every block.
class TVectorTaker final : public APlugin
{
public:
    TVectorTaker(const TPluginDescriptorHandle& descriptor, IAudioQueue* owner, TChainProbe& probe)
        : APlugin(descriptor, owner, 0, -1, 3)
        , m_probe(probe)
    {
    }
    TAudioQueueResult ap_insertInQueue(int32_t& sampleRate, int32_t& channelCount, TSpeakerMap::Ptr&) override
    {
        m_inputChannels = m_outputChannels = channelCount;
        m_outputSampleRate = sampleRate;
        return 0;
    }
    // real-time: no locks, no allocation
    TAudioQueueResult ap_process(TAudioQueueBlock& block) override
    {
        const bool check = m_calls++ == 3;
        if (check)
            m_probe.check.emplace();
        TParameterValueVector vector;
        AudioEngine()->parameterVectorPool().takeOne(vector);
        vector.addPoint(0, 0.5);
        vector.clear();
        AudioEngine()->parameterVectorPool().giveBack(vector);
        if (check) {
            m_probe.checkedAllocations = m_probe.check->allocations();
            m_probe.checkedLocks = m_probe.check->blockingLocks();
            m_probe.check.reset();
        }
        return block.blockFrames;
    }
    void ap_setParameter(TOpcodePackHeader*) override {}
    void ap_getParameter(TOpcodePackHeader*) override {}

private:
    TChainProbe& m_probe;
    int m_calls = 0;
};

TEST_F(EngineObject, ARealTimeQueueTakesParameterVectorsWithoutAllocating)
{
    if (!TRealTimeCheck::available())
        GTEST_SKIP() << "no real-time check in this build";
    TFakeDevice device(64);
    TChainProbe probe(64 * 20, 2);
    TPluginDescriptorHandle taker = TPluginDescriptor::make("Taker", kPluginKindMasterSectionBuiltIn, "taker");
    taker->elementFactory = [&probe](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        return &(new TVectorTaker(d, c.owner, probe))->reference();
    };
    QList<TPluginNodeGerm> germs = ProbeChain(probe);
    germs.insert(1, TPluginNodeGerm(taker, 1));
    const uint64_t options = kDeviceQueue | QueueOptionBit(EQueueOption::CreatorDriven);
    const TThreadSessionId id = engine->startRenderingQueue(nullptr, TAudioQueueContext(options), germs, 3);
    ASSERT_TRUE(id.isValid());
    ASSERT_TRUE(engine->queueAction(id, EQueueAction::StartMediaStreaming));
    ASSERT_TRUE(PumpUntil([&] { return !engine->hasQueue(id); }, 5s));
    EXPECT_EQ(probe.checkedAllocations.load(), 0) << "the queue thread's stack was made when its loop began";
    EXPECT_EQ(probe.checkedLocks.load(), 0);
}

TEST_F(EngineObject, ACreatorDrivenRealTimeQueueWithSpontaneousAudioFeedsTheMasterSection)
{
    TFakeDevice device(64);
    TChainProbe playbackProbe(-1, 2);
    TMasterSectionLog log;
    engine->setMasterSection(new TFakeMasterSection(playbackProbe, log));

    TChainProbe probe(-1, 2);
    const uint64_t options =
        kDeviceQueue | QueueOptionBit(EQueueOption::CreatorDriven) | QueueOptionBit(EQueueOption::SpontaneousAudio);
    const TThreadSessionId id = StartProbeQueue(*engine, probe, options);
    ASSERT_TRUE(id.isValid());
    EXPECT_TRUE(engine->queueAction(id, EQueueAction::StartMediaStreaming));
    EXPECT_EQ(log.feedingStarts, 1);
    EXPECT_TRUE(engine->queueAction(id, EQueueAction::Suspend));
    EXPECT_EQ(log.feedingEnds, 1);
    EXPECT_TRUE(engine->queueAction(id, EQueueAction::Suspend));
    EXPECT_EQ(log.feedingEnds, 1) << "a suspended queue ends nothing again";

    TChainProbe plain(-1, 2);
    const TThreadSessionId other = StartProbeQueue(*engine, plain, options & ~QueueOptionBit(EQueueOption::SpontaneousAudio));
    EXPECT_TRUE(engine->queueAction(other, EQueueAction::StartMediaStreaming));
    EXPECT_EQ(log.feedingStarts, 1) << "without spontaneous audio no input is fed";
    engine->stop(); // the queues go before the probes their elements write to
}

} // namespace
