#include "tests/source/audio_engine/engine_test_support.h"
#include "tests/source/audio_engine/test_chain.h"

#include "foundation/system/exception.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/hooks/application_hooks.h"
#include "source/audio_engine/queue_state/key_owner_registry.h"
#include "source/audio_engine/queue_state/position_history.h"
#include "source/audio_engine/queue_element_list.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

TEST(QueueInterface, AKeyBelongsToItsFirstClaimerForThePass)
{
    TKeyOwnerRegistry keys;
    int first = 0;
    int second = 0;
    EXPECT_TRUE(keys.claim(5, &first));
    EXPECT_TRUE(keys.claim(5, &first));
    EXPECT_FALSE(keys.claim(5, &second));
    for (int64_t key = 100; key > 80; --key)
        EXPECT_TRUE(keys.claim(key, &second));
    EXPECT_EQ(keys.ownerOf(5), &first);
    EXPECT_EQ(keys.ownerOf(90), &second);
    EXPECT_EQ(keys.ownerOf(91), &second) << "binary search above eight keys";
    EXPECT_EQ(keys.ownerOf(6), nullptr);
    keys.clear();
    EXPECT_TRUE(keys.claim(5, &second));
}

TEST(QueueInterface, PositionHistoryKeepsTheNewestAndFindsAtOrBelow)
{
    TPositionHistory history(3);
    EXPECT_EQ(history.find(10), (TPositionPair{0, 0})) << "empty";
    for (int64_t k = 1; k <= 5; ++k)
        EXPECT_EQ(history.push({k * 100, k}), int32_t(std::min<int64_t>(k, 3)));
    EXPECT_EQ(history.size(), 3);
    EXPECT_EQ(history.at(0), (TPositionPair{300, 3}));
    EXPECT_EQ(history.at(2), (TPositionPair{500, 5}));
    EXPECT_EQ(history.find(450), (TPositionPair{400, 4}));
    EXPECT_EQ(history.find(500), (TPositionPair{500, 5}));
    EXPECT_EQ(history.find(99), (TPositionPair{300, 3})) << "below every key: the oldest";

    history.setCapacity(2);
    EXPECT_EQ(history.at(0), (TPositionPair{400, 4})) << "shrinking keeps the newest";
    history.setCapacity(4);
    EXPECT_EQ(history.size(), 2);
    history.push({600, 6});
    EXPECT_EQ(history.at(2), (TPositionPair{600, 6}));
    history.setCapacity(0);
    EXPECT_EQ(history.size(), 0);

    TPositionHistory growing(1, true);
    growing.push({1, 1});
    growing.push({2, 2});
    EXPECT_EQ(growing.size(), 2) << "a growing ring makes room instead of overwriting";
}

TEST(QueueInterface, StatusTextsAndPlaySessionNumbers)
{
    const std::pair<int32_t, const char*> texts[] = {
        {0, "Nil"}, {1, "Suspended"}, {2, "Media Streaming"}, {3, "Live Streaming"}, {7, "Nil"}, {-1, "Nil"}};
    for (const auto& [status, text] : texts)
        EXPECT_EQ(QueueStatusText(status), QLatin1StringView(text)) << status;

    std::set<int> seen;
    uint8_t previous = NextPlaySessionNumber();
    for (int i = 0; i < 600; ++i) {
        const uint8_t next = NextPlaySessionNumber();
        EXPECT_NE(next, 0);
        EXPECT_EQ(next, previous == 255 ? 1 : previous + 1);
        seen.insert(next);
        previous = next;
    }
    EXPECT_EQ(seen.size(), 255u);
}

// A queue of the test chain, launched and suspended.
class RunningQueue : public ::testing::Test
{
protected:
    void launch(const QList<TPluginNodeGerm>& germs)
    {
        queue = new TAudioQueueThread(TAudioQueueContext(0), "Rendering Audio Queue");
        guard = queue;
        ASSERT_TRUE(queue->setupPluginsAndLaunchThread(germs, 3));
    }
    void TearDown() override
    {
        if (guard) {
            guard->executeAction(EQueueAction::DestroyQueue);
            PumpUntil([&] { return guard.isNull(); }, 5s);
        }
    }

    TChainProbe probe{-1, 2};
    TAudioQueueThread* queue = nullptr;
    QPointer<TAudioQueueThread> guard;
};

TEST_F(RunningQueue, ARestartRequestForAnUnknownWrapperChangesNothing)
{
    launch(ProbeChain(probe));
    int wrapper = 0;
    EXPECT_EQ(queue->notify(int32_t(EOwnerCode::RestartHostedPlugin), &wrapper, 1), 0);
    EXPECT_EQ(queue->notify(int32_t(EOwnerCode::RestartHostedPlugin), nullptr, 1), 0);
    EXPECT_EQ(queue->handshake().pendingCommands(), 0);
    EXPECT_EQ(queue->elements().size(), 3);
}

TEST_F(RunningQueue, RemovingTheOnlyElementAfterTheSourceReconnectsNothing)
{
    launch({TPluginNodeGerm(ProbeSourceDescriptor(probe), 0), TPluginNodeGerm(ProbeGainDescriptor(probe), 1)});
    TPluginReference* gain = queue->elements()[1].reference;
    EXPECT_TRUE(RemoveElementFromRunningQueue(*queue, gain, true));
    EXPECT_EQ(queue->elements().size(), 1);
    EXPECT_EQ(probe.gainStage.removed.load(), 1);
    EXPECT_EQ(probe.gainStage.destroyed.load(), 1);
    EXPECT_EQ(probe.source.removed.load(), 0);
    EXPECT_EQ(queue->handshake().pendingCommands(), 0);
    EXPECT_FALSE(RemoveElementFromRunningQueue(*queue, nullptr, true));
}

TEST_F(RunningQueue, RemovingAnElementReconnectsTheOthersAndKeepsItWhenAsked)
{
    launch(ProbeChain(probe));
    TPluginReference* gain = queue->elements()[1].reference;
    EXPECT_TRUE(RemoveElementFromRunningQueue(*queue, gain, false));
    EXPECT_EQ(queue->elements().size(), 2);
    EXPECT_EQ(probe.gainStage.removed.load(), 1);
    EXPECT_EQ(probe.gainStage.destroyed.load(), 0);
    gain->send(EPluginOpcode::Release);
    EXPECT_EQ(probe.gainStage.destroyed.load(), 1);
}

// Records what the engine hands the background task of a key.
class TTaskApplication final : public IEngineApplicationHooks
{
public:
    explicit TTaskApplication(int64_t key)
        : m_key(key)
    {
        InstallEngineApplicationHooks(this);
    }
    ~TTaskApplication() override { InstallEngineApplicationHooks(nullptr); }
    bool hasBackgroundTask(int64_t key) const override { return key == m_key; }
    void setBackgroundTaskError(int64_t key, const QString& text) override
    {
        if (key == m_key)
            errors.push_back(text);
    }
    QString pluginFailureText() const override { return QStringLiteral("%1 failed"); }
    std::vector<QString> errors;

private:
    int64_t m_key;
};

TEST_F(RunningQueue, RemovingAnElementThatIsNotInTheQueueReports1022AndChangesNothing)
{
    launch(ProbeChain(probe));
    int64_t key = 0;
    queue->sessionKey(key);
    TTaskApplication application(key);
    TElementLog log;
    TTestElement stranger(TestDescriptor("Stranger"), nullptr, &log);
    EXPECT_FALSE(RemoveElementFromRunningQueue(*queue, &stranger.reference(), true));
    EXPECT_EQ(queue->elements().size(), 3);
    EXPECT_EQ(queue->handshake().pendingCommands(), 0);
    EXPECT_EQ(log.removals, 0);
    EXPECT_EQ(application.errors.size(), 1u) << "the report reached the queue's task";
}

// An element whose removal throws.
class TThrowingRemoval final : public TTestElement
{
public:
    using TTestElement::TTestElement;
    TAudioQueueResult ap_removedFromQueue() override { throw std::runtime_error("removal"); }
};

TEST_F(RunningQueue, AnElementWhoseRemovalThrowsIsStillTakenOutAndReleased)
{
    TElementLog log;
    TPluginDescriptorHandle throwing = TestDescriptor("Throwing");
    throwing->elementFactory = [&log](const TPluginDescriptorHandle& d, const TElementConstruction& c) {
        return &(new TThrowingRemoval(d, c.owner, &log))->reference();
    };
    QList<TPluginNodeGerm> germs = ProbeChain(probe);
    germs.insert(2, TPluginNodeGerm(throwing, 1));
    launch(germs);
    int64_t key = 0;
    queue->sessionKey(key);
    TTaskApplication application(key);
    TPluginReference* element = queue->elements()[2].reference;
    EXPECT_TRUE(RemoveElementFromRunningQueue(*queue, element, true));
    EXPECT_EQ(queue->elements().size(), 3);
    EXPECT_EQ(log.destroyed, 1);
    ASSERT_EQ(application.errors.size(), 1u);
    EXPECT_TRUE(application.errors[0].isEmpty()) << "1011: the task gets an empty text";
}

TEST_F(RunningQueue, SnapshotsDifferOnlyWhenTheChainDoes)
{
    launch(ProbeChain(probe));
    const TQueueSnapshot first = queue->snapshot();
    EXPECT_EQ(first.status, 1);
    ASSERT_EQ(first.records.size(), 3);
    EXPECT_TRUE(first.records[1].active);
    EXPECT_EQ(first.records[0].outputSampleRate, 48000);
    EXPECT_EQ(queue->snapshot(), first);
    {
        TScopedQueueCommand command(queue->handshake());
        queue->elements()[1].reference->send(EPluginOpcode::SetBypass, nullptr, 1);
    }
    EXPECT_FALSE(queue->snapshot() == first);
}

TEST(QueueElementList, InsertRemoveAndFind)
{
    TElementLog log;
    TTestElement a(TestDescriptor("A"), nullptr, &log);
    TTestElement b(TestDescriptor("B"), nullptr, &log);
    TTestElement c(TestDescriptor("C"), nullptr, &log);
    TTestElement stranger(TestDescriptor("S"), nullptr, &log);
    TQueueElementList list;
    list.append(&a.reference(), 0);
    list.append(&c.reference(), 8);
    list.insertBefore(&stranger.reference(), &b.reference(), 1);
    EXPECT_EQ(list.size(), 2) << "inserting before a stranger changes nothing";
    list.insertBefore(&c.reference(), &b.reference(), 1);
    EXPECT_EQ(list.indexOf(&b.reference()), 1);
    list.insertBefore(nullptr, &stranger.reference(), 9);
    EXPECT_EQ(list.indexOf(&stranger.reference()), 3);
    EXPECT_EQ(list.findByDescriptor(TestDescriptor("B")), &b.reference()) << "an equal descriptor";
    EXPECT_EQ(list.findByDescriptor(TestDescriptor("Z")), nullptr);
    EXPECT_TRUE(list.remove(&stranger.reference()));
    EXPECT_FALSE(list.remove(&stranger.reference()));
    EXPECT_TRUE(list.remove(&a.reference()));
    EXPECT_EQ(list.indexOf(&b.reference()), 0);
    EXPECT_EQ(list[1].stageKind, 8);
}

TEST(QueueElementList, WithEveryElementBypassedTheEndsAreAnsweredAndWarnedOnce)
{
    // The warnings are once per process: a fresh one has not given them yet.
    ExpectInFreshProcess([]() -> std::string {
        TElementLog log;
        TTestElement a(TestDescriptor("A"), nullptr, &log);
        TTestElement b(TestDescriptor("B"), nullptr, &log);
        TQueueElementList list;
        list.append(&a.reference(), 0);
        list.append(&b.reference(), 1);
        if (list.firstActive().reference != &a.reference())
            return "first active of an unbypassed list";
        a.reference().send(EPluginOpcode::SetBypass, nullptr, 1);
        if (list.firstActive().reference != &b.reference() || list.lastActive().reference != &b.reference())
            return "the one active element";
        b.reference().send(EPluginOpcode::SetBypass, nullptr, 1);

        TLogCapture capture;
        for (int i = 0; i < 2; ++i) {
            if (list.firstActive().reference != &a.reference() || list.lastActive().reference != &b.reference())
                return "every element bypassed: the first and the last entry";
        }
        const std::vector<QString> texts = capture.texts();
        if (std::count(texts.begin(), texts.end(), QStringLiteral("firstActive (113)")) != 1)
            return "firstActive warned other than once";
        if (std::count(texts.begin(), texts.end(), QStringLiteral("lastActive (127)")) != 1)
            return "lastActive warned other than once";
        return {};
    });
}

TEST(QueueElementList, ResetFrameCountersClearsEveryElement)
{
    TElementLog log;
    TTestElement a(TestDescriptor("A"), nullptr, &log);
    TInsertionRequest request;
    request.speakerMap = StereoSpeakerMap();
    a.reference().send(EPluginOpcode::InsertInQueue, &request);
    TAudioQueueBlock block(44100, 32, 2, EBlockBufferMode::InPlace);
    a.reference().process(block);
    TQueueElementList list;
    list.append(&a.reference(), 0);
    list.resetFrameCounters();
    EXPECT_EQ(a.framesReceived(), 0);
    EXPECT_EQ(a.framesDelivered(), 0);
}

} // namespace
