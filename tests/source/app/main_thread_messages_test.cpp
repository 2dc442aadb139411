#include "source/app/main_thread_messages.h"

#include "foundation/system/run_mode.h"
#include "message_fakes.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>

#include <thread>

namespace {

// Opens fake documents by path and records the order of the opens.
struct TOpenFixture
{
    TOpenFixture()
    {
        scope.services().openFile = [this](const QString& path, const QVariant&) -> TDocumentRef {
            opened.append(path);
            if (duringOpen)
                std::exchange(duringOpen, nullptr)();
            return Ref(document);
        };
        scope.services().isAudioObject = [](const TDocument* d) { return Fake(d)->audioObject; };
        scope.services().setMasterSectionRouting = [](TDocument* d, int32_t mode) { Fake(d)->routing = mode; };
        PendingOpens().clear();
    }
    ~TOpenFixture() { PendingOpens().clear(); }

    void post(const QString& path, bool setRouting = false)
    {
        auto* message = new TMessOpenWaveFile(path, QVariant());
        message->setRouting = setRouting;
        PostMainThreadTaskMessage(message, kMessagePriorityHigh);
    }

    TAppServicesScope scope;
    TFakeDocument document;
    QStringList opened;
    std::function<void()> duringOpen; // runs inside the next open, as a modal question would
};

QStringList PendingPaths()
{
    QStringList paths;
    for (const TPendingOpen& pending : PendingOpens())
        paths.append(pending.path);
    return paths;
}

} // namespace

TEST(MainThreadMessages, AnOpenDuringAnOpenWaitsAndKeepsItsRouting)
{
    TOpenFixture fixture;
    int64_t lastTaken = -10000;
    fixture.duringOpen = [&] {
        fixture.post(QStringLiteral("second.wav"), true);
        EXPECT_EQ(PendingPaths(), QStringList{"second.wav"});
        // The periodic hook finds the first open still running: back to the end of the list.
        EXPECT_TRUE(RepostPendingOpen(0, lastTaken));
        EXPECT_EQ(PendingPaths(), QStringList{"second.wav"});
        EXPECT_EQ(fixture.opened, QStringList{"first.wav"});
    };
    fixture.post(QStringLiteral("first.wav"));
    EXPECT_EQ(fixture.document.routing, -1);
    EXPECT_EQ(OpenInProgressCount(), 0);

    EXPECT_FALSE(RepostPendingOpen(1000, lastTaken)) << "within the second after the last take";
    EXPECT_TRUE(RepostPendingOpen(1001, lastTaken));
    EXPECT_EQ(fixture.opened, (QStringList{"first.wav", "second.wav"}));
    EXPECT_EQ(fixture.document.routing, 1) << "the waiting request kept its routing setting";
    EXPECT_TRUE(PendingOpens().isEmpty());
}

TEST(MainThreadMessages, WaitingOpensAreTakenOneASecondInArrivalOrder)
{
    TOpenFixture fixture;
    fixture.duringOpen = [&] {
        for (const char* path : {"a.wav", "b.wav", "c.wav"})
            fixture.post(QString::fromLatin1(path));
    };
    fixture.post(QStringLiteral("first.wav"));
    ASSERT_EQ(PendingPaths(), (QStringList{"a.wav", "b.wav", "c.wav"}));

    int64_t lastTaken = 0;
    const struct
    {
        int64_t now;
        bool taken;
    } ticks[] = {{900, false}, {1001, true}, {1500, false}, {2001, false}, {2002, true}, {3100, true}, {4200, false}};
    for (const auto& tick : ticks)
        EXPECT_EQ(RepostPendingOpen(tick.now, lastTaken), tick.taken) << tick.now;
    EXPECT_EQ(fixture.opened, (QStringList{"first.wav", "a.wav", "b.wav", "c.wav"}));
}

TEST(MainThreadMessages, AnOpenFromAWorkerRunsOnTheMainThread)
{
    TOpenFixture fixture;
    TMainThreadMessageDelivery delivery;
    std::thread::id openedOn;
    fixture.scope.services().openFile = [&](const QString& path, const QVariant&) -> TDocumentRef {
        openedOn = std::this_thread::get_id();
        fixture.opened.append(path);
        return nullptr;
    };
    std::thread([&] { fixture.post(QStringLiteral("render.wav"), true); }).join();
    EXPECT_TRUE(fixture.opened.isEmpty());
    ASSERT_TRUE(PumpUntil([&] { return !fixture.opened.isEmpty(); }));
    EXPECT_EQ(openedOn, std::this_thread::get_id());
}

namespace {

struct TQueueFixture
{
    TQueueFixture()
    {
        SetRunModeFromFirstArgument(u"--unit_test");
        TAppServices& services = scope.services();
        services.documentById = [this](int64_t id) -> TDocumentRef {
            return documentOpen && id == document.id ? Ref(document) : nullptr;
        };
        services.backgroundRegistration = [](TDocument* d, bool end, int32_t value, int64_t key) {
            EXPECT_EQ(key, 77);
            Fake(d)->registrations.append({end, value});
        };
        services.stopPlayback = [this](int) { ++playbackStops; };
        services.isAudioObject = [](const TDocument* d) { return Fake(d)->audioObject; };
        services.channelCount = [](const TDocument* d) { return Fake(d)->channels; };
        services.montageSampleRate = [](const TDocument* d) { return Fake(d)->montageRate; };
        services.createNewMontage = [this](const TNewMontageRequest& request) -> TDocumentRef {
            montages.append(request);
            return nullptr;
        };
        document.id = 5;
        controller = new TTestRenderingController;
        owner = MakeBackgroundTaskControllerPtr(controller);
        guard = controller;
        TRenderingTaskSettings& settings = controller->settings;
        settings.documentId = 5;
        settings.processingValue = 9;
        settings.title = QStringLiteral("Mix.mon");
        settings.completionListener = [this](int64_t context, const QStringList& files,
                                             const TRetainPtr<SharedRecord>& result, bool success) {
            listened.append({context, files, result.get(), success});
        };
        settings.completionContext = 31;
    }
    ~TQueueFixture() { SetRunModeFromFirstArgument(u""); }

    TMessOnEndOfBackgroundQueue* endMessage(bool success)
    {
        auto* message = new TMessOnEndOfBackgroundQueue;
        message->files = {QStringLiteral("/r/out.wav")};
        message->success = success;
        message->controller = std::exchange(owner, nullptr);
        return message;
    }

    struct TListened
    {
        int64_t context;
        QStringList files;
        const SharedRecord* result;
        bool success;
    };

    TAppServicesScope scope;
    TFakeDocument document;
    bool documentOpen = true;
    TTestRenderingController* controller;
    ABackgroundTaskControllerPtr owner;
    QPointer<QObject> guard;
    int playbackStops = 0;
    QList<TNewMontageRequest> montages;
    QList<TListened> listened;
};

} // namespace

TEST(MainThreadMessages, TheStartOfAQueueRegistersItWithItsDocument)
{
    struct TCase
    {
        uint64_t noCount;
        bool stopFirst;
        int32_t registered;
    };
    const TCase cases[] = {{0, false, 9}, {1, true, 0}, {0x100, false, 9}};
    for (const TCase& c : cases) {
        TQueueFixture fixture;
        fixture.controller->settings.stopPlaybackFirst = c.stopFirst;
        auto* message = new TMessOnStartOfBackgroundQueue(c.noCount);
        message->controller = fixture.controller;
        PostMainThreadTaskMessage(message, kMessagePriorityHigh);
        EXPECT_EQ(fixture.document.registrations, (QList<std::pair<bool, int32_t>>{{false, c.registered}}))
            << c.noCount;
        EXPECT_EQ(fixture.playbackStops, c.stopFirst ? 1 : 0);
    }
}

TEST(MainThreadMessages, TheEndOfAQueueForAClosedDocumentStillReports)
{
    TQueueFixture fixture;
    fixture.documentOpen = false;
    fixture.controller->settings.showCompletionMessage = true;
    bool observed = false;
    fixture.controller->settings.finishObserver = [&](bool success) { observed = success; };
    TLogCapture capture;
    PostMainThreadTaskMessage(fixture.endMessage(true), kMessagePriorityHigh);

    bool shown = false;
    for (const QString& text : capture.texts())
        shown = shown || text.contains(QLatin1String("Processing is complete for Mix.mon."));
    EXPECT_TRUE(shown);
    ASSERT_EQ(fixture.listened.size(), 1);
    EXPECT_EQ(fixture.listened.first().context, 31);
    EXPECT_EQ(fixture.listened.first().files, QStringList{"/r/out.wav"});
    EXPECT_TRUE(observed);
    EXPECT_TRUE(fixture.document.registrations.isEmpty());
    EXPECT_TRUE(PumpUntil([&] { return fixture.guard.isNull(); })) << "the controller was not deleted";
}

TEST(MainThreadMessages, TheListenerReceivesTheQueuesSharedRecord)
{
    TQueueFixture fixture;
    const TRetainPtr<SharedRecord> record(SharedRecord::create(3, 3));
    TMessOnEndOfBackgroundQueue* message = fixture.endMessage(true);
    message->result = record;
    PostMainThreadTaskMessage(message, kMessagePriorityHigh);
    ASSERT_EQ(fixture.listened.size(), 1);
    EXPECT_EQ(fixture.listened.first().result, record.get());
    EXPECT_EQ(record->refCount.load(), 1) << "the message let its reference go";
}

TEST(MainThreadMessages, AFailedQueueMakesNoMontageAndShowsNothing)
{
    TQueueFixture fixture;
    TRenderingTaskSettings& settings = fixture.controller->settings;
    settings.showCompletionMessage = true;
    settings.createMontageOfFiles = true;
    settings.filesToInsert = {QStringLiteral("/r/out.wav")};
    TLogCapture capture;
    PostMainThreadTaskMessage(fixture.endMessage(false), kMessagePriorityHigh);
    EXPECT_TRUE(fixture.montages.isEmpty());
    EXPECT_TRUE(capture.texts().empty());
    EXPECT_EQ(fixture.document.registrations, (QList<std::pair<bool, int32_t>>{{true, 9}}));
    ASSERT_EQ(fixture.listened.size(), 1);
    EXPECT_FALSE(fixture.listened.first().success);
}

TEST(MainThreadMessages, RegionsOfAMontageAreScaledToTheOutputRate)
{
    struct TCase
    {
        int32_t montageRate;
        int32_t outputRate;
        std::pair<int64_t, int64_t> region;
        std::pair<int64_t, int64_t> expected;
    };
    const TCase cases[] = {
        {44100, 48000, {44100, 88200}, {48000, 96000}},
        {48000, 48000, {1, 3}, {1, 3}},
        {0, 48000, {44100, 88200}, {44100, 88200}}, // not a montage
        // Multiplying first keeps what dividing first would round away.
        {48000, 44100, {1, 2}, {0, 1}},
    };
    for (const TCase& c : cases) {
        TQueueFixture fixture;
        fixture.document.montageRate = c.montageRate;
        fixture.document.channels = 6;
        TRenderingTaskSettings& settings = fixture.controller->settings;
        settings.createMontageOfFiles = true;
        settings.filesToInsert = {QStringLiteral("/r/out.wav")};
        settings.outputSampleRate = c.outputRate;
        settings.renderedRegions = {c.region};
        PostMainThreadTaskMessage(fixture.endMessage(true), kMessagePriorityHigh);
        ASSERT_EQ(fixture.montages.size(), 1);
        EXPECT_EQ(fixture.montages.first().regions.first(), c.expected) << c.montageRate << " " << c.region.first;
        EXPECT_EQ(fixture.montages.first().channelCount, 6);
    }
    // A source that is no audio object gives one channel.
    TQueueFixture fixture;
    fixture.document.audioObject = false;
    fixture.controller->settings.createMontageOfFiles = true;
    fixture.controller->settings.filesToInsert = {QStringLiteral("/r/out.wav")};
    PostMainThreadTaskMessage(fixture.endMessage(true), kMessagePriorityHigh);
    ASSERT_EQ(fixture.montages.size(), 1);
    EXPECT_EQ(fixture.montages.first().channelCount, 1);
}

TEST(MainThreadMessages, CarriersRunTheExecutorOfTheirLayer)
{
    int64_t ends = 0;
    TMessOnMontageStretchingEnd::executor() = [&](TMessOnMontageStretchingEnd& message) { ends += message.value; };
    auto* message = new TMessOnMontageStretchingEnd;
    message->value = 3;
    PostMainThreadTaskMessage(message, kMessagePriorityHigh);
    TMessOnMontageStretchingEnd::executor() = {};
    PostMainThreadTaskMessage(new TMessOnMontageStretchingEnd, kMessagePriorityHigh);
    EXPECT_EQ(ends, 3);
}
