// The device mediator on its own (no engine): the mirrors of the queue and
// the device, the queries, and sample-rate changes on the library's null
// device, which accepts, rejects, changes silently or never answers.

#include "source/audio_engine/ae_audio_queue.h"
#include "tests/source/audio_io/device/device_layer_fixture.h"
#include "tests/support/log_capture.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Halvorn::Tolvex;
using namespace std::chrono_literals;

namespace {

// What a listener of the mediator heard, in order; signals from other
// threads arrive queued, on the main thread.
struct TMediatorEars
{
    explicit TMediatorEars(TAudioDeviceMediator& mediator)
    {
        using M = TAudioDeviceMediator;
        auto note = [this](std::string text) { heard.push_back(std::move(text)); };
        QObject::connect(&mediator, &M::signalPlaybackStarted, &mediator, [note] { note("started"); });
        QObject::connect(&mediator, &M::signalPlaybackStopped, &mediator, [this, note](int session, qint64) {
            note("stopped");
            stoppedSessions.push_back(session);
        });
        QObject::connect(&mediator, &M::signalPlaybackStartOrStopped, &mediator, [note] { note("startOrStopped"); });
        QObject::connect(&mediator, &M::signalPlaybackQueueNewStatus, &mediator,
                         [note](int status) { note("status " + std::to_string(status)); });
        QObject::connect(&mediator, &M::signalAsioBlockSize, &mediator,
                         [note](int size) { note("blockSize " + std::to_string(size)); });
        QObject::connect(&mediator, &M::signalActiveSampleRate, &mediator,
                         [note](int rate) { note("rate " + std::to_string(rate)); });
        QObject::connect(&mediator, &M::signalActiveSampleRateAndAsioBlockSize, &mediator, [note](int rate, int size) {
            note("rateAndBlockSize " + std::to_string(rate) + " " + std::to_string(size));
        });
        QObject::connect(&mediator, &M::signalWaitingForSampleRate, &mediator,
                         [this](bool waiting) { waits.push_back(waiting); });
    }

    std::vector<std::string> heard;
    std::vector<int> stoppedSessions;
    std::vector<bool> waits;
};

// Info lines of the sample-rate category, on while the test runs.
class TSampleRateLog
{
public:
    TSampleRateLog() { QLoggingCategory::setFilterRules(QStringLiteral("Log.SampleRate.info=true")); }
    ~TSampleRateLog() { QLoggingCategory::setFilterRules(QString()); }

    bool contains(const QString& start)
    {
        for (const TCapturedMessage& message : m_capture.take())
            m_lines.push_back(message.text);
        return std::any_of(m_lines.begin(), m_lines.end(), [&](const QString& line) { return line.startsWith(start); });
    }

private:
    TLogCapture m_capture;
    std::vector<QString> m_lines;
};

class MediatorState : public DeviceLayerFixture
{
};

TEST_F(MediatorState, QueueReportsMirrorTheStatusAndSignalStartAndStopInOrder)
{
    makeMediator();
    TMediatorEars ears(*mediator);
    const int session = mediator->playSessionId();
    mediator->onPlaybackQueueNewStatus(kQueueMediaStreaming);
    mediator->onPlaybackQueueNewStatus(kQueueSuspended);
    EXPECT_EQ(ears.heard, (std::vector<std::string>{"started", "startOrStopped", "status 2", //
                                                     "stopped", "startOrStopped", "status 1"}));
    EXPECT_EQ(mediator->playSessionId(), session + 1);
    EXPECT_EQ(ears.stoppedSessions, std::vector<int>{session + 1});
    EXPECT_EQ(host.startedDocuments.size(), 1);
    EXPECT_EQ(host.stops, 1);

    ears.heard.clear();
    mediator->onPlaybackQueueNewStatus(kQueueLiveStreaming);
    EXPECT_EQ(ears.heard, (std::vector<std::string>{"stopped", "startOrStopped", "status 3"}))
        << "only media streaming counts as playing";
    EXPECT_EQ(mediator->playSessionId(), session + 1);
}

TEST_F(MediatorState, DeviceStateChangesSignalOnlyWhatChanged)
{
    makeMediator();
    TMediatorEars ears(*mediator);
    mediator->onStateChange(512, 48000);
    EXPECT_EQ(mediator->deviceState(), 2);
    EXPECT_GT(mediator->streamingBlockLayout().queueBlockSize, 0);
    EXPECT_EQ(ears.heard, (std::vector<std::string>{"blockSize 512", "rate 48000", "rateAndBlockSize 48000 512"}));

    ears.heard.clear();
    mediator->onStateChange(512, 48000);
    EXPECT_TRUE(ears.heard.empty()) << "nothing changed";

    mediator->onStateChange(0, 0);
    EXPECT_EQ(mediator->deviceState(), 1);
    EXPECT_EQ(mediator->lastKnownAsioBlockSize(), 512) << "the last non-zero block size stays";
    EXPECT_EQ(mediator->activeSampleRateMirror(), 0);
    EXPECT_EQ(mediator->streamingBlockLayout().queueBlockSize, 0);
    EXPECT_EQ(mediator->streamingBlockLayout().guardBlocks, 0);
    EXPECT_EQ(ears.heard, (std::vector<std::string>{"rate 0", "rateAndBlockSize 0 512"}));
}

TEST_F(MediatorState, QueriesAnswerFromTheMirrors)
{
    makeMediator();
    struct TCase
    {
        int status;
        bool matchesMedia;
        bool matchesLive;
        bool matchesSuspend;
    };
    const TCase cases[] = {
        {kQueueSuspended, false, false, true},
        {kQueueMediaStreaming, true, false, false},
        {kQueueLiveStreaming, false, true, false},
    };
    for (const TCase& c : cases) {
        mediator->onPlaybackQueueNewStatus(c.status);
        EXPECT_EQ(mediator->queueStatusMatches(1), c.matchesMedia) << c.status;
        EXPECT_EQ(mediator->queueStatusMatches(2), c.matchesLive) << c.status;
        EXPECT_EQ(mediator->queueStatusMatches(3), c.matchesSuspend) << c.status;
        EXPECT_FALSE(mediator->queueStatusMatches(0));
        EXPECT_FALSE(mediator->queueStatusMatches(4));
    }

    // Playing needs a processing device besides the queue's status.
    mediator->onPlaybackQueueNewStatus(kQueueMediaStreaming);
    EXPECT_FALSE(mediator->isPlaying());
    mediator->onStateChange(256, 44100);
    EXPECT_TRUE(mediator->isPlaying());
    EXPECT_TRUE(IsPlaying());
    EXPECT_FALSE(mediator->isLiveStreaming());

    EXPECT_EQ(StreamingBlockSize(false), 4096) << "whatever the layout";
    EXPECT_EQ(StreamingBlockSize(true), mediator->queueBlockSize());
    config().adjustRecordingLatency = false;
    config().recordingLatency = 100;
    EXPECT_EQ(RecordingLatencyFrames(true), 256);
    EXPECT_EQ(RecordingLatencyFrames(false), 0);
    config().adjustRecordingLatency = true;
    EXPECT_EQ(RecordingLatencyFrames(true), 356);
}

TEST_F(MediatorState, TheActiveRateFallsBackToTheDeviceThenToTheDefault)
{
    makeMediator();
    EXPECT_EQ(ActiveSampleRateOrDefault(), 44100) << "no rate reported and no facade";
    startLayer();
    activateDevice();
    ASSERT_TRUE(TolvexFacade()->setTolvexSampleRate(96000));
    EXPECT_EQ(ActiveSampleRateOrDefault(), 96000) << "the facade's rate while the mirror knows none";
    mediator->onSampleRateMessage(TAccepted(TAccepted::Accepted), 48000);
    EXPECT_EQ(ActiveSampleRateOrDefault(), 48000);
}

class SampleRateChange : public DeviceLayerFixture
{
protected:
    void SetUp() override
    {
        DeviceLayerFixture::SetUp();
        config().sampleRateTimeout = 300; // a time-out the tests can wait for
    }
    // The device at 44100 Hz, loaded, the mediator connected to it.
    void startAt44100()
    {
        startLayer();
        activateDevice();
        ASSERT_TRUE(TolvexFacade()->setTolvexSampleRate(44100));
        tick();
        ASSERT_EQ(TolvexFacade()->activeSampleRate(), 44100);
        ears = std::make_unique<TMediatorEars>(*mediator);
    }
    // Delivers the library's messages while a change runs, as the tick does.
    bool changeTo(int rate)
    {
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [this] { tick(); });
        ticker.start(5);
        return mediator->sync_changeSampleRate(rate);
    }

    std::unique_ptr<TMediatorEars> ears;
};

TEST_F(SampleRateChange, TheOutcomeFollowsWhatTheDeviceAnswers)
{
    struct TCase
    {
        const char* what;
        ERateChangeBehaviour behaviour;
        bool outcome;
        std::vector<bool> waits;
        const char* logLine;
    };
    const TCase cases[] = {
        {"accepted with a message", ERateChangeBehaviour::Accept, true, {true, false},
         "Sample Rate Accepted after EVENT"},
        {"changed without a message", ERateChangeBehaviour::ChangeSilently, true, {true, false},
         "Sample Rate Assumed Accepted after DELAY"},
        {"rejected after it was asked", ERateChangeBehaviour::RejectLater, false, {true, false},
         "Retry setSampleRate()"},
        {"never answered", ERateChangeBehaviour::Ignore, false, {true, false},
         "TAudioDeviceMediator::onSampleRateChangeResult: 0"},
        {"refused at once", ERateChangeBehaviour::Reject, false, {},
         "TAudioDeviceMediator / askForSampleRateChange: 0 sample rate supported: 1"},
    };
    startAt44100();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(TolvexFacade()->setTolvexSampleRate(44100));
        tick();
        ASSERT_EQ(control()->setRateChangeBehaviour(c.behaviour), 0);
        ears->waits.clear();
        TSampleRateLog log;
        EXPECT_EQ(changeTo(48000), c.outcome);
        EXPECT_FALSE(mediator->hasPendingSampleRateChange());
        EXPECT_EQ(mediator->sampleRateChangesInProgress(), 0);
        EXPECT_EQ(ears->waits, c.waits);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logLine)));
        EXPECT_TRUE(host.warnings.isEmpty()) << "a supported rate never asks the user";
        control()->setRateChangeBehaviour(ERateChangeBehaviour::Accept);
    }
}

TEST_F(SampleRateChange, TheWarmUpSecondRunsOnlyWhenTheStartUpSettingAsksForIt)
{
    startAt44100();
    struct TCase
    {
        int32_t method;
        bool warmsUp;
    };
    for (const TCase c : {TCase{1, false}, TCase{0, true}}) {
        host.rateMethod = c.method;
        // A device loaded afresh: no change reported since, so a warm-up is due.
        TolvexFacade()->releaseAudioDevice();
        activateDevice();
        if (TolvexFacade()->activeSampleRate() != 44100) {
            ASSERT_TRUE(TolvexFacade()->setTolvexSampleRate(44100));
            TolvexFacade()->releaseAudioDevice();
            activateDevice();
        }
        ASSERT_EQ(TolvexFacade()->activeSampleRate(), 44100);
        QLoggingCategory::setFilterRules(QStringLiteral("Log.AudioStreaming.info=true"));
        TLogCapture capture;
        EXPECT_TRUE(changeTo(48000)) << c.method;
        QLoggingCategory::setFilterRules(QString());
        bool warmed = false;
        for (const TCapturedMessage& message : capture.take())
            warmed = warmed || message.text.startsWith(QStringLiteral("warmUpDevice m_deviceManager->start()"));
        EXPECT_EQ(warmed, c.warmsUp) << "SampleRateMethod " << c.method;
    }
}

TEST_F(SampleRateChange, AnUnsupportedRateTellsTheUserOnceAndNeverWaits)
{
    startAt44100();
    EXPECT_FALSE(changeTo(12345));
    ASSERT_EQ(host.warnings.size(), 1);
    EXPECT_TRUE(host.warnings[0].contains(QStringLiteral("could not be set to this sample rate: 12345 Hz")));
    EXPECT_TRUE(ears->waits.empty());
    EXPECT_EQ(TolvexFacade()->activeSampleRate(), 44100);
}

TEST_F(SampleRateChange, TheActiveRateChangesNothing)
{
    startAt44100();
    EXPECT_TRUE(mediator->sync_changeSampleRate(44100));
    EXPECT_FALSE(mediator->hasPendingSampleRateChange());
    EXPECT_TRUE(ears->waits.empty());
}

TEST_F(SampleRateChange, AMessageWithTheReportedRateCountsOnlyForTheRequestedRate)
{
    startAt44100();
    ears->heard.clear();
    mediator->onSampleRateMessage(TAccepted(TAccepted::Accepted), 48000);
    EXPECT_EQ(ears->heard, std::vector<std::string>{"rate 48000"}) << "even when no change runs";

    struct TCase
    {
        uint8_t verdict;
        int rate;
        uint8_t stored;
    };
    const TCase cases[] = {
        {TAccepted::ReportsRate, 0, TAccepted::Accepted}, // 0: the requested rate
        {TAccepted::ReportsRate, 22050, TAccepted::Rejected},
        {TAccepted::Rejected, 0, TAccepted::Rejected},
        {7, 0, 7}, // stored unchanged, no acceptance
    };
    for (const TCase& c : cases) {
        // A request of 96000 that the device confirms or not; the stored
        // verdict is what the waiting worker reads.
        control()->setRateChangeBehaviour(ERateChangeBehaviour::Ignore);
        std::atomic<bool> done{false};
        std::atomic<bool> outcome{true};
        std::thread worker([&] {
            outcome = mediator->setSampleRateWithCallbacks(96000, 500);
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return !ears->waits.empty(); }));
        mediator->onSampleRateMessage(TAccepted(c.verdict), c.rate == 0 ? 96000 : c.rate);
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 5s));
        worker.join();
        EXPECT_EQ(outcome.load(), c.stored == TAccepted::Accepted) << int(c.verdict) << " " << c.rate;
        ears->waits.clear();
        PumpFor(20ms); // the queued outcome
    }
}

TEST_F(SampleRateChange, AStartWhileAChangeRunsIsDroppedAndTheChangeReportsToItsCaller)
{
    startAt44100();
    ASSERT_TRUE(TolvexFacade()->setTolvexSampleRate(48000));
    tick();
    control()->setRateChangeBehaviour(ERateChangeBehaviour::Ignore);
    std::vector<bool> liveOutcomes;
    // No document: the default rate, which the device does not run at.
    mediator->ensureLiveStreaming([&](bool ok) { liveOutcomes.push_back(ok); }, kLiveForDocument,
                                  TAudioQueueContext(QueueOptionBit(EQueueOption::DeviceDriven)));
    ASSERT_TRUE(mediator->hasPendingSampleRateChange());
    EXPECT_EQ(mediator->pendingSampleRateChange()->requestedRate, 44100);

    int dropped = 0;
    mediator->triggerPlayback(TAudioQueueContext(QueueOptionBit(EQueueOption::DeviceDriven)), kStreamLive,
                              [&](bool) { ++dropped; });
    mediator->ensureLiveStreaming([&](bool) { ++dropped; }, kLiveForDocument, TAudioQueueContext());
    ASSERT_TRUE(PumpUntil([this] { tick(); return !mediator->hasPendingSampleRateChange(); }, 5s));
    EXPECT_EQ(dropped, 0) << "starts during a change do nothing, not even report";
    EXPECT_EQ(liveOutcomes, std::vector<bool>{false}) << "the change was never confirmed";
    EXPECT_TRUE(host.warnings.isEmpty());
}

TEST_F(SampleRateChange, TheTimeOutGrowsRightAfterThePortsWereActivated)
{
    startAt44100();
    config().sampleRateTimeout = 1000;
    ASSERT_GT(LastPortActivationTime(), 0);
    EXPECT_EQ(mediator->sampleRateChangeTimeoutMs(), 2000) << "activated moments ago";
}

} // namespace
