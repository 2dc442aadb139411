#include "source/app/wave_editor_hooks.h"

#include "foundation/system/run_mode.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/dock_factories_tool_windows.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/mainwindow/main_workspace_hooks.h"
#include "lib.qtx/source/style/menus/install_menu_hooks.h"
#include "lib.qtx/source/style/menus/menu_seeds.h"
#include "source/app/audio_clipboard.h"
#include "source/audio_process/range_edits.h"
#include "source/audio_engine/hooks/playback_hooks.h"
#include "source/markers/editable_markers.h"
#include "source/markers/marker.h"
#include "source/wave/wave.h"
#include "source/wave/wave_rendering.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_editor_actions.h"
#include "source/wave_view/wave_mouse_tools.h"
#include "source/wave_view/wave_scene_pointer.h"
#include "source/wave_view/wave_view.h"

#include "tests/support/log_capture.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The editor's hook tables and the program-wide entries the tests replace,
// put back afterwards; the program's entries installed on top.
class WaveEditorHooksTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallWaveEditorHooks(); }

    void TearDown() override
    {
        WaveScenePointerHooks() = m_pointer;
        WaveMouseToolHooks() = m_tools;
        WaveViewHooks() = m_view;
        WaveRenderingHooks() = m_rendering;
        ToolWindowHooks() = m_toolWindows;
        ActionUiHooks() = m_actionUi;
    }

    static TRetainPtr<TWave> makeWave() { return TWave::createEmpty(nullptr, TSamplePattern(kFormatInt16, 2, 44100)); }

    static TMarkerId addMarker(TWave& wave, const QString& name, int64_t position)
    {
        TScopedWaveTransaction transaction(wave, WaveKinds::kNewMarker);
        return wave.writableMarkers().insertMarker(new TMarker(name, {}, position, kMarkerGeneric, 0, 0))->id();
    }

private:
    TWaveScenePointerHooks m_pointer = WaveScenePointerHooks();
    TWaveMouseToolHooks m_tools = WaveMouseToolHooks();
    TWaveViewHooks m_view = WaveViewHooks();
    TWaveRenderingHooks m_rendering = WaveRenderingHooks();
    TToolWindowHooks m_toolWindows = ToolWindowHooks();
    TActionUiHooks m_actionUi = ActionUiHooks();
};

// The entries another owner fills (the audio processes, the notification
// centre) or whose library default already reaches the service.
TEST(WaveEditorHooksInstall, FillsItsEntriesAndKeepsThoseOfOtherOwners)
{
    const TWaveScenePointerHooks savedPointer = WaveScenePointerHooks();
    const TWaveMouseToolHooks savedTools = WaveMouseToolHooks();
    const TWaveViewHooks savedView = WaveViewHooks();
    const TWaveRenderingHooks savedRendering = WaveRenderingHooks();

    int detections = 0;
    int activeViews = 0;
    WaveScenePointerHooks().detectCuePoints = [&detections](const TRetainPtr<TWaveModel>&,
                                                            const TWaveCuePointRequest&) {
        ++detections;
        return TWaveCuePoints();
    };
    WaveViewHooks().activeWaveView = [&activeViews]() -> TWaveView* {
        ++activeViews;
        return nullptr;
    };
    InstallWaveEditorHooks();

    const TWaveScenePointerHooks& pointer = WaveScenePointerHooks();
    const TWaveMouseToolHooks& tools = WaveMouseToolHooks();
    const struct
    {
        const char* name;
        bool set;
    } cases[] = {
        {"canPasteMimeData", bool(pointer.canPasteMimeData)},
        {"showRegisteredPopupMenu", bool(pointer.showRegisteredPopupMenu)},
        {"beginEdgeAutoScroll", bool(tools.beginEdgeAutoScroll)},
        {"endEdgeAutoScroll", bool(tools.endEdgeAutoScroll)},
        {"clearStatusHint", bool(tools.clearStatusHint)},
        {"showMarkerInMarkersWindow", bool(tools.showMarkerInMarkersWindow)},
        {"refreshPlaybackRanges", bool(tools.refreshPlaybackRanges)},
        {"isSequencerEdit", bool(WaveViewHooks().isSequencerEdit)},
        {"confirmOverwrite", bool(WaveRenderingHooks().confirmOverwrite)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.set) << c.name;

    // The library defaults of these reach the engine, the scene and the
    // modal questions; an entry here would only hide them.
    EXPECT_FALSE(pointer.execMenu);
    EXPECT_FALSE(pointer.askText);
    EXPECT_FALSE(pointer.showMarkersWindow) << "the default shows the window on the marker";
    EXPECT_FALSE(tools.playingDocument);
    EXPECT_FALSE(tools.seekPlayback);
    EXPECT_FALSE(tools.stopPlayback);
    EXPECT_FALSE(tools.rulerGridLine);

    ASSERT_TRUE(pointer.detectCuePoints);
    (void)pointer.detectCuePoints(TRetainPtr<TWaveModel>(), TWaveCuePointRequest());
    EXPECT_EQ(detections, 1) << "the audio processes' detector stays";
    ASSERT_TRUE(WaveViewHooks().activeWaveView);
    (void)WaveViewHooks().activeWaveView();
    EXPECT_EQ(activeViews, 1) << "the notification centre's entry stays";

    WaveScenePointerHooks() = savedPointer;
    WaveMouseToolHooks() = savedTools;
    WaveViewHooks() = savedView;
    WaveRenderingHooks() = savedRendering;
}

TEST_F(WaveEditorHooksTest, MarkersWindowComesUpOnTheMarkerOfTheId)
{
    TRetainPtr<TWave> wave = makeWave();
    ASSERT_TRUE(wave);
    addMarker(*wave, QStringLiteral("Intro"), 100);
    const TMarkerId verse = addMarker(*wave, QStringLiteral("Verse"), 400);

    QStringList selected;
    ToolWindowHooks().audioFileViewActive = [] { return true; };
    ToolWindowHooks().selectAudioFileMarker = [&selected](const TMarker* marker) {
        selected.append(marker ? marker->name() : QStringLiteral("<none>"));
    };
    const auto& show = WaveMouseToolHooks().showMarkerInMarkersWindow;
    ASSERT_TRUE(show);
    show(*wave, verse);
    EXPECT_EQ(selected, QStringList{QStringLiteral("Verse")});

    // A marker deleted meanwhile: the window shows, nothing is selected.
    {
        TScopedWaveTransaction transaction(*wave, WaveKinds::kMarkerDeleted);
        wave->writableMarkers().removeById(verse);
    }
    show(*wave, verse);
    EXPECT_EQ(selected.size(), 1);
}

TEST_F(WaveEditorHooksTest, RangeEditsReachTheProgramsClipboardWhichHoldsTheDocument)
{
    const TRangeEditHooks& edits = RangeEditHooks();
    ASSERT_TRUE(edits.clipboardDocument && edits.setClipboardDocument && edits.emptyClipboard &&
                edits.setClipboardRegion);
    QPointer<TDocument> watched;
    {
        const TRetainPtr<TWave> wave = makeWave();
        watched = wave.get();
        edits.setClipboardDocument(wave);
        EXPECT_EQ(edits.clipboardDocument(), wave.get());
        EXPECT_TRUE(IsClipboardDocument(wave.get()));
    }
    EXPECT_FALSE(watched.isNull()) << "the clipboard keeps its document alive";

    TClipboardRegion region;
    region.filePaths = {QStringLiteral("a.wav")};
    region.first = 10;
    region.last = 99;
    region.channelMask = 2;
    edits.setClipboardRegion(region);
    EXPECT_EQ(AudioClipboard().sourceFiles(), QStringList{QStringLiteral("a.wav")});
    EXPECT_EQ(AudioClipboard().rangeFirst(), 10);
    EXPECT_EQ(AudioClipboard().rangeLast(), 99);
    EXPECT_EQ(AudioClipboard().rangeChannels(), 2u);

    edits.emptyClipboard();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(edits.clipboardDocument(), nullptr);
    EXPECT_TRUE(watched.isNull()) << "emptied, the last reference goes";
    EXPECT_TRUE(AudioClipboard().sourceFiles().isEmpty());
    EXPECT_EQ(AudioClipboard().rangeLast(), -1);
}

TEST_F(WaveEditorHooksTest, DroppedClipboardFormatsThatArePasteable)
{
    TRetainPtr<TWave> wave = makeWave();
    ASSERT_TRUE(wave);
    const auto& canPaste = WaveScenePointerHooks().canPasteMimeData;
    ASSERT_TRUE(canPaste);

    const QString foreign = QStringLiteral("<?xml version=\"1.0\"?><vst-xml><filename>/x/take.wav</filename>"
                                           "<start>0</start><end>100</end></vst-xml>");
    auto text = [](const QString& value) {
        auto mime = std::make_unique<QMimeData>();
        mime->setText(value);
        return mime;
    };
    auto region = [] {
        auto mime = std::make_unique<QMimeData>();
        TAudioRegion payload;
        payload.first = 0;
        payload.last = 99;
        WriteClipboardRegion(mime.get(), payload, QStringLiteral("/x/take.wav"));
        return mime;
    };
    auto html = [&foreign] {
        auto mime = std::make_unique<QMimeData>();
        mime->setText(foreign);
        mime->setHtml(QStringLiteral("<b>audio</b>"));
        return mime;
    };
    const struct
    {
        const char* name;
        std::unique_ptr<QMimeData> mime;
        bool pasteable;
    } cases[] = {
        {"foreign audio XML", text(foreign), true},
        {"program's audio region", region(), true},
        {"plain text names a marker", text(QStringLiteral("Chorus")), false},
        {"rich text is never foreign audio", html(), false},
        {"nothing", std::make_unique<QMimeData>(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canPaste(c.mime.get(), *wave), c.pasteable) << c.name;
    EXPECT_FALSE(canPaste(nullptr, *wave));
}

TEST_F(WaveEditorHooksTest, RenderingAsksBeforeEachExistingFileAndStopsAtARefusal)
{
    // Questions answer with their default button (No) and log their text.
    SetRunModeFromFirstArgument(u"--unit_test");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString first = folder.filePath(QStringLiteral("take 1.wav"));
    const QString second = folder.filePath(QStringLiteral("take 2.wav"));
    for (const QString& path : {first, second}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString absent = folder.filePath(QStringLiteral("new.wav"));
    const auto& confirm = WaveRenderingHooks().confirmOverwrite;
    ASSERT_TRUE(confirm);

    TLogCapture log;
    EXPECT_TRUE(confirm({absent})) << "a file gone meanwhile needs no answer";
    EXPECT_FALSE(confirm({absent, first, second}));
    QStringList asked;
    for (const TCapturedMessage& message : log.take()) {
        if (message.text.contains(QLatin1String("already exists")))
            asked.append(message.text.contains(QLatin1String("take 1")) ? QStringLiteral("take 1") : message.text);
    }
    EXPECT_EQ(asked, QStringList{QStringLiteral("take 1")}) << "no question after the refusal";
    SetRunModeFromFirstArgument(u"");
}

// Counts the engine's refreshes of the transport bar's play range.
class TWaveEditorHooksPlayback final : public IPlaybackHooks
{
public:
    void refreshTransportBarPlayRange() override { ++refreshes; }
    int refreshes = 0;
};

TEST_F(WaveEditorHooksTest, MovedLoopMarkersRefreshTheTransportsPlayRange)
{
    TRetainPtr<TWave> wave = makeWave();
    ASSERT_TRUE(wave);
    IPlaybackHooks* before = &PlaybackHooks();
    TWaveEditorHooksPlayback playback;
    InstallPlaybackHooks(&playback);
    ASSERT_TRUE(WaveMouseToolHooks().refreshPlaybackRanges);
    WaveMouseToolHooks().refreshPlaybackRanges(*wave);
    InstallPlaybackHooks(before);
    EXPECT_EQ(playback.refreshes, 1);
}

TEST_F(WaveEditorHooksTest, EdgeAutoScrollOfTheEditingControl)
{
    TRetainPtr<TWave> wave = makeWave();
    ASSERT_TRUE(wave);
    std::unique_ptr<TWaveView> view(new TWaveView(nullptr, wave.get(), nullptr));
    TWaveControl* control = view->mainControl();
    ASSERT_NE(control, nullptr);
    const TWaveMouseToolHooks& tools = WaveMouseToolHooks();
    for (bool vertical : {false, true}) {
        tools.beginEdgeAutoScroll(control, vertical);
        tools.endEdgeAutoScroll(control);
    }
    EXPECT_EQ(control->horizontalScrollBar()->autoScrollTimerId(), 0) << "stopped after the gesture";
    // A scene without a control (the overview of a closing window) asks nothing.
    tools.beginEdgeAutoScroll(nullptr, false);
    tools.endEdgeAutoScroll(nullptr);
}

TEST_F(WaveEditorHooksTest, WithoutAMainWindowTheProgramEntriesDoNothing)
{
    ASSERT_EQ(TMainWorkspace::instance(), nullptr);
    int runs = 0;
    ActionUiHooks().execMenu = [&runs](QMenu*, const QPoint&) -> QAction* {
        ++runs;
        return nullptr;
    };
    QWidget widget;
    TActionRegistry* mainRegistry = MainWindowRegistry();
    SetMainWindowRegistry(nullptr);
    WaveScenePointerHooks().showRegisteredPopupMenu(QByteArrayLiteral("PopupMenuWaveTimeRuler"), &widget, QPoint());
    SetMainWindowRegistry(mainRegistry);
    EXPECT_EQ(runs, 0);
    WaveMouseToolHooks().clearStatusHint();
    TRetainPtr<TWave> wave = makeWave();
    ASSERT_TRUE(wave);
    EXPECT_FALSE(WaveViewHooks().isSequencerEdit(*wave)) << "no sequencer link, no edited file";
}

// A main window of its own, with the program's command tables, menu seeds
// and the editor's commands in its registry.
class WaveEditorHooksWorkspaceTest : public WaveEditorHooksTest
{
protected:
    void SetUp() override
    {
        WaveEditorHooksTest::SetUp();
        if (!FindActionDescriptor(QByteArrayLiteral("ActOpenWave")))
            RegisterProgramCommandTables();
        if (!FindActionDescriptor(QByteArrayLiteral("ActSave")))
            RegisterActionDescriptors(kCommandTable6);
        for (const TMenuSeed* table : ApplicationMenuSeedTables())
            RegisterMenuSeed(table);
        InstallMenuHooks();
        SetRunModeFromFirstArgument(u"--unit_test");
        m_quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_project = std::make_unique<TProject>(nullptr, false);
        m_manager = std::make_unique<TDocManager>(m_project.get(), false);
        m_project->start();
        m_windowManager = std::make_unique<TWindowManager>();
        m_mainWindowHooks = MainWindowHooks();
        MainWorkspaceHooks().addWaveEditorActions = &RegisterWaveEditorActions;
        m_window = new TMainWorkspace;
        // Only what the entries log counts.
        m_log = std::make_unique<TLogCapture>();
    }

    void TearDown() override
    {
        delete m_window.data();
        m_log.reset();
        MainWindowHooks() = m_mainWindowHooks;
        MainWorkspaceHooks() = TMainWorkspaceHooks();
        m_windowManager.reset();
        m_project.reset();
        m_manager.reset();
        SetRunModeFromFirstArgument(u"");
        QGuiApplication::setQuitOnLastWindowClosed(m_quitOnLastWindow);
        WaveEditorHooksTest::TearDown();
    }

    // The connection warnings logged so far.
    QStringList connectionWarnings() const
    {
        QStringList found;
        for (const TCapturedMessage& message : m_log->take()) {
            if (message.text.contains(QLatin1String("No such slot"))
                || message.text.contains(QLatin1String("QObject::connect")))
                found.append(message.text);
        }
        return found;
    }

    QPointer<TMainWorkspace> m_window;

private:
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TDocManager> m_manager;
    std::unique_ptr<TWindowManager> m_windowManager;
    TMainWindowHooks m_mainWindowHooks;
    bool m_quitOnLastWindow = true;
    std::unique_ptr<TLogCapture> m_log;
};

TEST_F(WaveEditorHooksWorkspaceTest, TimeRulerMenusHoldTheMainWindowsCommands)
{
    ASSERT_EQ(TMainWorkspace::instance(), m_window.data());
    const struct
    {
        const char* menu;
        QStringList first; // the leading entries
    } cases[] = {
        {"PopupMenuWaveTimeRuler",
         {"ActTimeRulerTimeCode", "ActTimeRulerClock", "ActTimeRulerSamples", "ActTimeBarBeat",
          "ActTimeRulerFileSize", "-", "ActShowGridMainView"}},
        {"PopupMenuWaveTimeRuler2",
         {"ActTimeRulerTimeCode2", "ActTimeRulerClock2", "ActTimeRulerSamples2", "ActTimeBarBeat2",
          "ActTimeRulerFileSize2", "-", "ActShowGridOverView"}},
    };
    QWidget scene;
    for (const auto& c : cases) {
        QStringList entries;
        QWidget* parent = nullptr;
        ActionUiHooks().execMenu = [&entries, &parent](QMenu* menu, const QPoint&) -> QAction* {
            parent = menu->parentWidget();
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    entries.append(QStringLiteral("-"));
                else if (const auto* own = qobject_cast<TAction*>(action))
                    entries.append(QString::fromLatin1(own->key()));
                else
                    entries.append(action->text());
            }
            return nullptr;
        };
        WaveScenePointerHooks().showRegisteredPopupMenu(QByteArray(c.menu), &scene, QPoint(10, 10));
        ASSERT_GE(entries.size(), c.first.size()) << c.menu;
        EXPECT_EQ(entries.mid(0, c.first.size()), c.first) << c.menu;
        EXPECT_EQ(parent, &scene) << c.menu;
    }
}

// Every command of the menus reaches a handler: the main window's own
// slot, or the editing control through the window's forwarding.
TEST_F(WaveEditorHooksWorkspaceTest, TimeRulerMenuCommandsConnectToAHandler)
{
    ActionUiHooks().execMenu = [](QMenu*, const QPoint&) -> QAction* { return nullptr; };
    QWidget scene;
    for (const char* menu : {"PopupMenuWaveTimeRuler", "PopupMenuWaveTimeRuler2"}) {
        WaveScenePointerHooks().showRegisteredPopupMenu(QByteArray(menu), &scene, QPoint(10, 10));
        QStringList missing;
        for (const QString& warning : connectionWarnings()) {
            if (warning.contains(QLatin1String("No such slot")))
                missing.append(warning.section(u' ', -1));
        }
        EXPECT_EQ(missing, QStringList()) << menu;
    }
}

TEST_F(WaveEditorHooksWorkspaceTest, StatusHintClearsWithoutAnActiveWindow)
{
    WaveMouseToolHooks().clearStatusHint();
    EXPECT_EQ(connectionWarnings(), QStringList());
}

} // namespace
