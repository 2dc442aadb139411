// The main workspace's own behaviour: the start-up choices it carries out,
// its close sequence, the coalesced hand-out of navigation records, the
// blinking master-section indicator, the change notification after a
// playback stop and the object each kind of command goes to. The layers
// above the main window are stand-ins that record what they are asked.

#include "doc_view_test_documents.h"

#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/mainwindow/main_workspace_hooks.h"
#include "lib.qtx/source/mainwindow/main_workspace_transport_hooks.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTimerEvent>
#include <QtTest/QSignalSpy>

#include <algorithm>
#include <memory>

namespace {

// Plays while told to; a stop ends the playback.
class TMainWorkspaceTestAudio : public IMainWorkspaceAudio
{
public:
    bool isPlaying() const override { return playing; }
    void stopPlayback(bool) override
    {
        ++stops;
        playing = false;
    }

    bool playing = false;
    int stops = 0;
};

class MainWorkspaceTest : public DocViewTestBase
{
protected:
    void SetUp() override
    {
        DocViewTestBase::SetUp();
        if (!FindActionDescriptor(QByteArrayLiteral("ActTogglePlayback")))
            RegisterProgramCommandTables();
        windowManager = std::make_unique<TWindowManager>();
        InstallMainWorkspaceAudio(&audio);
        window = new TMainWorkspace;
    }

    void TearDown() override
    {
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallMainWorkspaceAudio(nullptr);
        MainWorkspaceHooks() = TMainWorkspaceHooks();
        windowManager.reset();
        DocViewTestBase::TearDown();
    }

    std::unique_ptr<TWindowManager> windowManager;
    TMainWorkspaceTestAudio audio;
    QPointer<TMainWorkspace> window;
};

TEST_F(MainWorkspaceTest, TheWindowIsTheOneMainWorkspaceForItsLife)
{
    EXPECT_EQ(TMainWorkspace::instance(), window.data());
    EXPECT_EQ(gAppMainWindow, window.data());
    EXPECT_EQ(window->workspaceOptions() & TAppMainWindow::kAddedWorkspaceOptions,
              TAppMainWindow::kAddedWorkspaceOptions);
    ASSERT_NE(window->editArea, nullptr);
    EXPECT_EQ(static_cast<TDocWorkspace*>(window.data())->editArea(), window->editArea)
        << "also the document workspace's edit area";
    EXPECT_NE(window->blinkTimerId, 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(window.data(), "_UpdateTitle"));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Korvane Zentho 12"))) << "the product title leads";
    delete window.data();
    EXPECT_EQ(TMainWorkspace::instance(), nullptr);
}

// What each kind of start-up choice asks for; 2 opens only after the start.
TEST_F(MainWorkspaceTest, StartupChoicesByKind)
{
    struct TCase
    {
        const char* name;
        int kind;
        QByteArray typeKey;
        QStringList paths;
        bool atStart;
        bool opens;
        QStringList requests;
    };
    const QString file = makeFile(QStringLiteral("one.dvt"));
    const TCase cases[] = {
        {"open the listed files", 6, {}, {file}, true, true, {}},
        {"a second choice at start opens nothing", 2, {}, {file}, true, false, {}},
        {"a second choice later opens them", 2, {}, {file}, false, true, {}},
        {"a montage of the listed audio files", 8, "AudioMontage", {QStringLiteral("/a/x.wav")}, true, false,
         {QStringLiteral("montage of /a/x.wav at start 1")}},
        {"a montage of files the user selects", 8, "AudioMontage", {}, false, false, {QStringLiteral("select")}},
        {"a montage of an empty first path asks as well", 8, "AudioMontage", {QString()}, false, false,
         {QStringLiteral("select")}},
        {"a montage kind with another type does nothing", 8, "Wave", {QStringLiteral("/a/x.wav")}, false, false, {}},
        {"an empty montage, posted", 3, "AudioMontage", {}, true, false, {QStringLiteral("empty montage")}},
        {"an empty document of an unknown kind does nothing", 3, "Other", {}, true, false, {}},
        {"a project template at start does nothing", 7, "Project", {QStringLiteral("/t/p.zpj")}, true, false, {}},
        {"a template of an unknown type does nothing", 7, "Nothing", {QStringLiteral("/t/x.tpl")}, false, false, {}},
        {"any other kind does nothing", 5, "Wave", {file}, false, false, {}},
    };
    QStringList requests;
    TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
    hooks.createMontageFromFiles = [&requests](const QStringList& paths, const QString&, bool atStart) {
        requests.append(QStringLiteral("montage of %1 at start %2").arg(paths.join(u',')).arg(int(atStart)));
    };
    hooks.createMontageFromSelectedFiles = [&requests](QWidget*) { requests.append(QStringLiteral("select")); };
    hooks.createEmptyMontage = [&requests] { requests.append(QStringLiteral("empty montage")); };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.name);
        requests.clear();
        type->opened.clear();
        TStartupSetup setup;
        setup.opcode = item.kind;
        setup.typeKey = item.typeKey;
        setup.paths = item.paths;
        window->ApplyStartupSetup(setup, item.atStart);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(type->opened, item.opens ? QStringList{file} : QStringList());
        EXPECT_EQ(requests, item.requests);
        manager->closeAllViews();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A close while playing stops playback and asks for the exit again; a
// tester's veto and an unsaved document keep the window open, idle.
TEST_F(MainWorkspaceTest, TheCloseSequence)
{
    struct TCase
    {
        const char* name;
        bool playing;
        bool testerVetoes;
        bool saveQuestionAgrees;
        bool closed;
        int stops;
        EMainWorkspaceCloseState state;
        int saveQuestions;
    };
    const TCase cases[] = {
        {"refused while playing", true, false, true, false, 1, EMainWorkspaceCloseState::Idle, 0},
        {"the tester vetoes", false, true, true, false, 0, EMainWorkspaceCloseState::Idle, 0},
        {"the unsaved document is kept", false, false, false, false, 0, EMainWorkspaceCloseState::Idle, 1},
        {"everything agrees", false, false, true, true, 0, EMainWorkspaceCloseState::Closed, 1},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.name);
        if (!window)
            window = new TMainWorkspace;
        QPointer<TMainWorkspace> guard(window);
        audio.playing = item.playing;
        audio.stops = 0;
        TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
        hooks.acceptanceTestingEnabled = [] { return true; };
        hooks.testerAllowsClose = [&item] { return !item.testerVetoes; };
        int prepared = 0;
        hooks.prepareProjectClosing = [&prepared] { ++prepared; };
        TRetainPtr<TDvTestDocument> document = newDocument();
        document->modified = true;
        auto* view = new TDvTestView(nullptr, document.get());
        QPointer<TDvTestView> viewGuard(view);
        int saveQuestions = 0;
        DocumentUiHooks().runSaveAllDialog = [&](QWidget*, QList<TRetainPtr<TDocument>>*, int, bool, bool,
                                                 const QString&, const QString&, bool* discard) {
            ++saveQuestions;
            *discard = true;
            return item.saveQuestionAgrees;
        };

        EXPECT_EQ(window->close(), item.closed);
        EXPECT_EQ(audio.stops, item.stops);
        EXPECT_EQ(window->closeState(), item.state);
        EXPECT_EQ(saveQuestions, item.saveQuestions);
        EXPECT_EQ(prepared, item.playing || item.testerVetoes ? 0 : 1) << "the project prepares closing";
        bool closed = item.closed;
        if (item.playing) {
            // The exit command comes back on the next turn, now that
            // nothing plays, and the window closes.
            EXPECT_TRUE(PumpUntil(
                [&guard] { return !guard || guard->closeState() == EMainWorkspaceCloseState::Closed; }));
            EXPECT_EQ(audio.stops, 1);
            EXPECT_EQ(saveQuestions, 1);
            closed = true;
        }
        if (viewGuard)
            delete view;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DocumentUiHooks() = TDocumentUiHooks();
        MainWorkspaceHooks() = TMainWorkspaceHooks();
        if (closed) {
            delete guard.data();
            window = nullptr;
        }
    }
}

// This edition ships only the default factory layout (tested with the
// layouts): every other name leaves the windows as they are, without a
// message.
TEST_F(MainWorkspaceTest, FactoryLayoutsThisEditionDoesNotShipChangeNothing)
{
    window->resize(640, 480);
    const QRect before = window->geometry();
    for (const char* name : {"complete", "laptop", "mini_laptop"}) {
        ApplyFactoryWindowLayout(name);
        EXPECT_EQ(window->geometry(), before) << name;
    }
}

// Files wanted for insertion open one by one into the project; a kind no
// type stands for opens nothing.
TEST_F(MainWorkspaceTest, WantedFilesForInsertionOpenEachFile)
{
    const QString one = makeFile(QStringLiteral("a.dvt"));
    const QString two = makeFile(QStringLiteral("b.dvt"));
    const TPathVector paths{TPath(one), TPath(two)};
    EXPECT_TRUE(window->_WantedFiles(EFileAction::kImport, EDocType(0x100), paths));
    EXPECT_EQ(type->opened, (QStringList{one, two}));
    type->opened.clear();
    EXPECT_FALSE(window->_WantedFiles(EFileAction::kImport, EDocType(0x8000), paths));
    EXPECT_TRUE(type->opened.isEmpty());
    manager->closeAllViews();
}

// The track-control icons are made on the first request, by id, and made
// again after any change of the window.
TEST_F(MainWorkspaceTest, TrackControlIconsAreCachedUntilTheWindowChanges)
{
    EXPECT_TRUE(window->trackIconCache.empty());
    (void)TMainWorkspace::TrackControlIcon(TrackMuteIconId());
    ASSERT_EQ(window->trackIconCache.size(), 3u);
    QList<quint64> ids;
    for (const auto& [id, icon] : window->trackIconCache)
        ids.append(id);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (const quint64 id : {TrackSoloIconId(), TrackSoloDefeatIconId(), TrackMuteIconId()})
        EXPECT_TRUE(ids.contains(id)) << id;
    EXPECT_NE(TrackSoloIconId(), TrackMuteIconId());
    EXPECT_TRUE(TMainWorkspace::TrackControlIcon(TrackMuteIconId() + 1000).isNull()) << "an id it does not know";
    QEvent change(QEvent::PaletteChange);
    QCoreApplication::sendEvent(window.data(), &change);
    EXPECT_TRUE(window->trackIconCache.empty());
}

// Letting go of Alt starts the edited-file history again; other keys keep it.
TEST_F(MainWorkspaceTest, ReleasingAltEmptiesTheEditedFileHistory)
{
    TRetainPtr<TDvTestDocument> document = newDocument();
    auto* view = new TDvTestView(nullptr, document.get());
    window->editedFileHistory = {view, view};
    window->keyReleased(Qt::Key_Shift);
    EXPECT_EQ(window->editedFileHistory.size(), 2);
    window->keyReleased(Qt::Key_Alt);
    EXPECT_TRUE(window->editedFileHistory.isEmpty());
    delete view;
}

TEST_F(MainWorkspaceTest, NavigationRecordsCoalesceIntoOneHandOut)
{
    TRetainPtr<TDvTestDocument> document = newDocument();
    auto* first = new TDvTestView(nullptr, document.get());
    auto* second = new TDvTestView(nullptr, document.get());
    QList<std::pair<QWidget*, int>> received;
    MainWorkspaceHooks().followNavigation = [&received](QWidget* view, const QVariant& record) {
        received.append({view, record.toInt()});
        // Published while the record is handed out: dropped.
        TMainWorkspace::PublishNavigation(QVariant(99));
    };

    TMainWorkspace::PublishNavigation(QVariant(1));
    TMainWorkspace::PublishNavigation(QVariant(2));
    EXPECT_TRUE(received.isEmpty()) << "handed out on the next turn of the event loop";
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 2) << "one hand-out to each view";
    for (const auto& [view, record] : received)
        EXPECT_EQ(record, 2) << "the last record";
    QList<QWidget*> views;
    for (const auto& entry : received)
        views.append(entry.first);
    EXPECT_TRUE(views.contains(first) && views.contains(second));
    EXPECT_FALSE(window->pendingNavigation.isValid());

    received.clear();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty()) << "nothing published during the hand-out comes later";
    delete first;
    delete second;
}

TEST_F(MainWorkspaceTest, TheIndicatorBlinksOnlyWithAnActiveAudioView)
{
    QObject view;
    QObject* active = nullptr;
    QList<bool> shown;
    TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
    hooks.activeAudioObjectView = [&active] { return active; };
    hooks.showMasterSectionIndicator = [&shown, &view](QObject* target, bool normal) {
        EXPECT_EQ(target, &view);
        shown.append(normal);
    };
    const auto tick = [this] {
        QTimerEvent event(window->blinkTimerId);
        QCoreApplication::sendEvent(window.data(), &event);
    };
    tick();
    EXPECT_TRUE(shown.isEmpty()) << "no audio view active";
    active = &view;
    for (int i = 0; i < 4; ++i)
        tick();
    EXPECT_EQ(shown, (QList<bool>{false, true, false, true})) << "alert, normal, alert, normal";
    QTimerEvent other(window->blinkTimerId + 1000);
    QCoreApplication::sendEvent(window.data(), &other);
    EXPECT_EQ(shown.size(), 4) << "another timer does not blink";
}

// Registered documents hear of their change 250 ms after a playback stop,
// once however often they were registered; a deleted one is skipped.
TEST_F(MainWorkspaceTest, RegisteredDocumentsHearOfTheirChangeAfterAPlaybackStop)
{
    TRetainPtr<TDvTestDocument> kept = newDocument(QStringLiteral("kept.dvt"));
    auto* gone = new TDvTestDocument(type.get(), makeFile(QStringLiteral("gone.dvt")));
    TRetainPtr<TDocument> goneReference(gone);
    QSignalSpy keptChanges(kept.get(), &TDocument::signalDataChanged);
    QSignalSpy goneChanges(gone, &TDocument::signalDataChanged);
    RegisterWithMainWorkspace(kept.get());
    RegisterWithMainWorkspace(gone);
    RegisterWithMainWorkspace(kept.get());
    EXPECT_EQ(window->registeredObjects.size(), 2u);
    goneReference = TRetainPtr<TDocument>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(QMetaObject::invokeMethod(window.data(), "_OnPlaybackStop", Q_ARG(int, 1), Q_ARG(frame_t, 0)));
    EXPECT_EQ(keptChanges.count(), 0) << "not at once";
    EXPECT_TRUE(PumpUntil([&keptChanges] { return keptChanges.count() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(keptChanges.count(), 1);
    EXPECT_TRUE(window->registeredObjects.empty());
}

// The object a command goes to, by its context and its option.
TEST_F(MainWorkspaceTest, ForwardTargetsByContext)
{
    QObject waveView;
    QObject mainControl;
    QObject overviewControl;
    QObject montageView;
    QObject defaultTarget;
    waveView.setObjectName(QStringLiteral("wave view"));
    mainControl.setObjectName(QStringLiteral("main control"));
    overviewControl.setObjectName(QStringLiteral("overview control"));
    montageView.setObjectName(QStringLiteral("montage view"));
    defaultTarget.setObjectName(QStringLiteral("default"));
    window->setObjectName(QStringLiteral("window"));

    struct TCase
    {
        uint32_t context;
        uint64_t options;
        QVariant data;
        bool waveActive;
        bool editorTargetsView;
        const char* target; // object name, or "" for none
    };
    const TCase cases[] = {
        {0x100, 0, {}, true, false, "window"},
        {0x1A5, 0, {}, true, false, "window"},
        {0x400, 0, {}, false, false, "window"},
        {0x300, 0, {}, true, false, "window"},
        {0x300, 0x10, {}, true, false, "main control"},
        {0x300, 0x10, QVariant(1), true, false, "overview control"},
        {0x300, 0x10, {}, true, true, ""}, // the active document view: none here
        {0x300, 0x10, {}, false, false, ""},
        {0x10100, 0, {}, true, false, "main control"},
        {0x10100, 0, QVariant(1), true, false, "overview control"},
        {0x10100, 0, QVariant(0), true, false, "main control"},
        {0x10100, 0, {}, false, false, ""},
        {0x10200, 0, {}, true, false, "montage view"},
        {0x10300, 0, {}, true, false, "main control"},
        {0x10300, 0, {}, false, false, "default"},
        {0x10400, 0, {}, true, false, ""},
        {0x0, 0, {}, true, false, ""},
    };
    bool waveActive = false;
    bool editorTargetsView = false;
    TMainWorkspaceHooks& hooks = MainWorkspaceHooks();
    hooks.activeWaveView = [&] { return waveActive ? &waveView : nullptr; };
    hooks.activeMontageView = [&montageView] { return &montageView; };
    hooks.waveEditorTargetsView = [&editorTargetsView] { return editorTargetsView; };
    hooks.waveViewControl = [&](QObject* view, bool overview) -> QObject* {
        EXPECT_EQ(view, &waveView);
        return overview ? &overviewControl : &mainControl;
    };
    hooks.applicationDefaultTarget = [&defaultTarget] { return &defaultTarget; };
    for (const TCase& item : cases) {
        TCommandDescriptor descriptor{};
        descriptor.key = "ActForwardTest";
        descriptor.context = item.context;
        descriptor.options = item.options;
        waveActive = item.waveActive;
        editorTargetsView = item.editorTargetsView;
        const QObject* target = window->ForwardTarget(&descriptor, item.data);
        EXPECT_EQ(target ? target->objectName() : QString(), QString::fromLatin1(item.target))
            << std::hex << item.context << " options " << item.options << " data " << item.data.toInt();
    }
    EXPECT_EQ(window->ForwardTarget(nullptr, {}), nullptr);
}

} // namespace
