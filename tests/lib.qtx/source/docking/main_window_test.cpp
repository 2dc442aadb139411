#include "lib.qtx/source/docking/main_window.h"

#include "lib.qtx/source/docking/command_bar.h"
#include "lib.qtx/source/docking/main_window_hooks.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_and_bar_builder.h"

#include <gtest/gtest.h>

#include <QtCore/QDataStream>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <climits>
#include <deque>

namespace {

// A window that keeps one text of its own in the inner state's extras.
class TMainWindowWithExtras : public TMainWindow
{
public:
    explicit TMainWindowWithExtras(const QByteArray& name = QByteArrayLiteral("WaveHistory"))
        : TMainWindow(nullptr, QByteArray(), 0, Qt::Window, QStringLiteral("History"), name, QByteArray(), 0)
    {
    }

    void WriteInnerStateExtras(TArchiveSerializer& writer, const QByteArray& sectionKey) const override
    {
        const TArchiveWriteSection section(writer, sectionKey);
        writer.writeString(extra, "txt");
    }

    bool ReadInnerStateExtras(TArchiveDeserializer& reader, const QByteArray& sectionKey) override
    {
        ++extrasRead;
        const TArchiveReadSection section(reader, sectionKey);
        if (!section.exists())
            return false;
        extra = reader.readString(QString(), "txt");
        return true;
    }

    void ActivationChanged(bool active) override { activations.append(active); }

    QString extra;
    int extrasRead = 0;
    QList<bool> activations;
};

// Windows delete themselves when closed; whatever is left goes at the end.
class MainWindowBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedHooks = MainWindowHooks();
        quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override
    {
        for (const QPointer<QWidget>& window : std::as_const(windows))
            delete window.data();
        MainWindowHooks() = savedHooks;
        SetMainWindowApplication(nullptr);
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    }

    template <typename T = TMainWindowWithExtras, typename... Args>
    T* make(Args&&... args)
    {
        auto* window = new T(std::forward<Args>(args)...);
        windows.append(window);
        return window;
    }

    TMainWindowHooks savedHooks;
    bool quitOnLastWindow = true;
    QList<QPointer<QWidget>> windows;
};

using MainWindowKeys = MainWindowBase;

// The window's commands answer the registry's update passes without running:
// an update at start-up once opened the help page.
TEST_F(MainWindowBase, WindowCommandsRunOnlyWhenTriggered)
{
    int saved = 0, explored = 0, dumped = 0;
    MainWindowHooks().saveGlobalDefaultLayout = [&saved] { ++saved; };
    MainWindowHooks().exploreLayoutPresets = [&explored] { ++explored; };
    MainWindowHooks().showLayoutDump = [&dumped](QWidget*) { ++dumped; };
    const struct
    {
        const char* key;
        const int* count;
    } cases[] = {
        {"ActSaveGlobalDefaultLayout", &saved},
        {"ActExploreMultiLayoutPresets", &explored},
        {"ActDumpLayoutStructure", &dumped},
    };
    auto* window = make<TMainWindow>(nullptr, QByteArrayLiteral("MainWindowCommandsRegistry"), 0, Qt::Window,
                                     QStringLiteral("Commands"), QByteArrayLiteral("CommandsWindow"), QByteArray(), 0);
    TActionRegistry* registry = window->actionRegistry();
    ASSERT_NE(registry, nullptr);
    // The window's own records of these commands, as the tables give them.
    static std::deque<TCommandDescriptor> records;
    if (records.empty()) {
        for (const auto& c : cases) {
            TCommandDescriptor record{};
            record.key = c.key;
            record.context = 0x100;
            record.categoryNumber = -1;
            record.text = c.key;
            record.options = ActionOption::Utf8Texts;
            records.push_back(record);
            RegisterActionDescriptor(records.back());
        }
    }
    for (const auto& c : cases) {
        ASSERT_NE(registry->createAction(c.key), nullptr) << c.key;
    }
    registry->connectActions();
    for (const auto& c : cases) {
        registry->updateActions({c.key});
        EXPECT_EQ(*c.count, 0) << c.key << " ran in an update pass";
        registry->action(c.key)->trigger();
        EXPECT_EQ(*c.count, 1) << c.key;
    }
}

TEST_F(MainWindowKeys, WindowKeyGetsThePrefixUnlessTheNameHoldsWindowInLowerCase)
{
    const struct
    {
        const char* name;
        const char* key;
        const char* page;
    } cases[] = {
        {"WaveHistory", "window_WaveHistory", "window_WaveHistory.html"},
        {"meterwindow", "meterwindow", "meterwindow.html"},
        {"MeterWindow", "window_MeterWindow", "window_MeterWindow.html"},
        {"helpwindow.HTML", "helpwindow.HTML", "helpwindow.HTML"},
    };
    for (const auto& c : cases) {
        TMainWindowWithExtras* window = make(QByteArray(c.name));
        EXPECT_EQ(window->windowKey(), QByteArray(c.key)) << c.name;
        QByteArray latin1;
        EXPECT_EQ(window->HelpPageName(true, &latin1), QString::fromLatin1(c.page)) << c.name;
        EXPECT_EQ(latin1, QByteArray(c.page)) << c.name;
        EXPECT_EQ(window->HelpPageName(false), QString::fromLatin1(c.key)) << c.name;
    }
}

TEST_F(MainWindowKeys, ConstructionSetsTheWindowUpAndListsItFirst)
{
    TMainWindowWithExtras* first = make();
    TMainWindowWithExtras* second = make(QByteArrayLiteral("Other"));
    EXPECT_EQ(second->objectName(), QStringLiteral("TMainWindowClass"));
    EXPECT_EQ(second->size(), QSize(674, 337));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("History"));
    EXPECT_TRUE(second->property("_cm_TopWindowTag").toBool());
    EXPECT_TRUE(second->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(second->testAttribute(Qt::WA_AlwaysShowToolTips));
    EXPECT_EQ(second->dockOptions(), QMainWindow::DockOptions());
    EXPECT_TRUE(second->documentMode());
    ASSERT_GE(TopWindowList().size(), 2);
    EXPECT_EQ(TopWindowList().at(0), second);
    EXPECT_EQ(TopWindowList().at(1), first);
    delete second;
    EXPECT_FALSE(TopWindowList().contains(second));
    EXPECT_EQ(TopWindowList().at(0), first);
}

TEST_F(MainWindowKeys, AnActivatedWindowMovesToTheFrontOfTheTopWindows)
{
    TMainWindowWithExtras* first = make();
    TMainWindowWithExtras* second = make(QByteArrayLiteral("Other"));
    first->show();
    second->show();
    ASSERT_EQ(TopWindowList().first(), second);
    first->activateWindow();
    if (!QTest::qWaitForWindowActive(first))
        GTEST_SKIP() << "the platform activates no window";
    EXPECT_EQ(TopWindowList().first(), first);
    ASSERT_FALSE(first->activations.isEmpty());
    EXPECT_TRUE(first->activations.last());
    first->hide();
    second->hide();
}

// --- inner state ---

using MainWindowInnerState = MainWindowBase;

TEST_F(MainWindowInnerState, RoundTripsGeometryDockStateAndExtras)
{
    TMainWindowWithExtras* source = make();
    auto* bar = new QToolBar(QStringLiteral("Bar"), source);
    bar->setObjectName(QStringLiteral("SomeBar"));
    source->addToolBar(Qt::LeftToolBarArea, bar);
    source->setGeometry(40, 50, 500, 300);
    source->extra = QStringLiteral("kept text");
    const TWindowInnerState state = source->SaveInnerState();
    EXPECT_EQ(state.version, 12);
    EXPECT_EQ(state.ownVersion, 0);
    EXPECT_TRUE(state.id.isNull());

    TMainWindowWithExtras* target = make();
    auto* targetBar = new QToolBar(QStringLiteral("Bar"), target);
    targetBar->setObjectName(QStringLiteral("SomeBar"));
    target->addToolBar(Qt::TopToolBarArea, targetBar);
    bool matchesScreen = true;
    EXPECT_TRUE(target->RestoreInnerState(state, &matchesScreen));
    EXPECT_FALSE(matchesScreen) << "a window in the normal state never matches";
    EXPECT_EQ(target->extra, QStringLiteral("kept text"));
    EXPECT_EQ(target->toolBarArea(targetBar), Qt::LeftToolBarArea);
    EXPECT_EQ(target->geometry().size(), QSize(500, 300));
}

// The parts of a record, written as the window writes them.
QByteArray MainWindowRecordOf(const QList<QByteArray>& arrays)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(0) << QRect(0, 0, 800, 600);
    for (const QByteArray& array : arrays)
        stream << array;
    return bytes;
}

TEST_F(MainWindowInnerState, DamagedBytesAreRefused)
{
    TMainWindowWithExtras* source = make();
    source->setGeometry(60, 70, 420, 260);
    source->extra = QStringLiteral("x");
    const QByteArray good = source->SaveInnerState().bytes;
    const QByteArray geometry = source->saveGeometry();

    const struct
    {
        const char* name;
        QByteArray bytes;
        bool geometryKept;
    } cases[] = {
        {"empty", QByteArray(), true},
        {"flags only", good.left(4), true},
        {"cut in the geometry", good.left(40), true},
        {"garbage geometry and state", MainWindowRecordOf({"not a geometry", "no state"}), true},
        {"no dock state", MainWindowRecordOf({geometry}), false},
        {"garbage dock state", MainWindowRecordOf({geometry, "no state"}), false},
    };
    for (const auto& c : cases) {
        TMainWindowWithExtras* target = make();
        target->setGeometry(10, 20, 300, 200);
        TWindowInnerState state;
        state.bytes = c.bytes;
        EXPECT_FALSE(target->RestoreInnerState(state)) << c.name;
        if (c.geometryKept) {
            EXPECT_EQ(target->geometry().size(), QSize(300, 200)) << c.name;
        }
        EXPECT_TRUE(target->extra.isEmpty()) << c.name;
    }
}

TEST_F(MainWindowInnerState, ExtrasThatAreNoArchiveAreSkipped)
{
    TMainWindowWithExtras* source = make();
    TWindowInnerState state = source->SaveInnerState();
    // The record without its archive, then bytes that are no archive.
    QDataStream in(state.bytes);
    qint32 flags = 0;
    QRect screen;
    QByteArray geometry;
    QByteArray dockState;
    in >> flags >> screen >> geometry >> dockState;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << flags << screen << geometry << dockState << QByteArray("\x01\x02 no archive here", 19);
    state.bytes = bytes;

    TMainWindowWithExtras* target = make();
    EXPECT_TRUE(target->RestoreInnerState(state));
    EXPECT_EQ(target->extrasRead, 0);
}

TEST_F(MainWindowInnerState, RecordRoundTripsThroughTheArchive)
{
    TWindowInnerState state;
    state.ownVersion = 3;
    state.bytes = QByteArray("\x00\x01\x02", 3);
    state.id = QUuid::createUuid();
    TArchiveSerializer writer(0, QByteArrayLiteral("test"));
    state.write(writer, "lay");
    const QByteArray archive = writer.data();

    TArchiveDeserializer reader(0, archive, false, false);
    TWindowInnerState read;
    ASSERT_TRUE(read.read(reader, "lay"));
    EXPECT_EQ(read, state);
    TWindowInnerState untouched;
    EXPECT_FALSE(untouched.read(reader, "other"));
    EXPECT_EQ(untouched, TWindowInnerState());
}

TEST_F(MainWindowInnerState, FullScreenComesBackMaximizedUnlessKeptFullScreen)
{
    TMainWindowWithExtras* source = make();
    source->showFullScreen();
    QCoreApplication::processEvents();
    const TWindowInnerState state = source->SaveInnerState();
    source->hide();

    for (const bool keep : {false, true}) {
        MainWindowHooks().keepFullScreen = keep;
        TMainWindowWithExtras* target = make();
        target->show();
        QCoreApplication::processEvents();
        target->RestoreInnerState(state);
        EXPECT_EQ(target->isFullScreen(), keep) << "keep " << keep;
        EXPECT_EQ(target->isMaximized(), !keep) << "keep " << keep;
        target->hide();
    }
}

QByteArray MainWindowGeometryRecord(quint32 magic, quint16 major, qint32 screen)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(7);
    stream << magic << major << quint16(0) << QRect(0, 0, 10, 10) << QRect(0, 0, 10, 10) << screen;
    return bytes;
}

TEST_F(MainWindowInnerState, ScreenNumberIsReadOnlyFromEarlyGeometryRecords)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        int screen;
    } cases[] = {
        {"shorter than 4 bytes", QByteArray("\x01\xD9\xD0", 3), -1},
        {"another magic number", MainWindowGeometryRecord(0x1D9D0CC, 2, 1), -1},
        {"major version 3", MainWindowGeometryRecord(0x1D9D0CB, 3, 1), -1},
        {"major version 2", MainWindowGeometryRecord(0x1D9D0CB, 2, 1), 1},
        {"major version 1", MainWindowGeometryRecord(0x1D9D0CB, 1, 0), 0},
        {"cut before the screen", MainWindowGeometryRecord(0x1D9D0CB, 2, 1).left(30), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenNumberOfGeometry(c.bytes), c.screen) << c.name;
}

// --- command bars ---

using MainWindowCommandBars = MainWindowBase;

TEST_F(MainWindowCommandBars, BarsMenuListsKindsInPassesWithSeparators)
{
    TMainWindowWithExtras* window = make();
    // Groups with titles "Main commands", "Edit commands", "File commands".
    auto* editBar = new TCommandBar(window, "M", TCommandBar::kMenuKind, 2, 0, 0, Qt::TopToolBarArea);
    auto* mainBar = new TCommandBar(window, "M", TCommandBar::kMenuKind, 0, 0, 0, Qt::TopToolBarArea);
    auto* toolBar = new TCommandBar(window, "M", TCommandBar::kToolWindowKind, 1, 0, 0, Qt::TopToolBarArea);
    auto* customBar = new TCommandBar(window, "M", TCommandBar::kCustomKind, 10, 0, 0, Qt::TopToolBarArea);
    auto* otherBar = new TCommandBar(window, "M", 5, 3, 0, 0, Qt::TopToolBarArea);
    for (TCommandBar* bar : {customBar, editBar, otherBar, toolBar, mainBar})
        window->AddCommandBar(bar);
    window->AddCommandBar(mainBar, Qt::LeftToolBarArea);
    EXPECT_EQ(window->commandBars(), (QList<TCommandBar*>{editBar, mainBar, toolBar, otherBar, customBar}))
        << "by kind, then by title; a bar added again is listed once";
    EXPECT_EQ(window->toolBarArea(mainBar), Qt::LeftToolBarArea);

    TMenu menu(TMenu::PopupMenu, nullptr);
    TMenuAndBarBuilderHelper helper(&menu, 0);
    helper.commandKey = "ActShowCommandBar";
    EXPECT_EQ(window->_MenuInsertPoint(&helper), 5);
    QList<QAction*> expected{editBar->toggleViewAction(), mainBar->toggleViewAction(), nullptr,
                             toolBar->toggleViewAction(), nullptr, customBar->toggleViewAction()};
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), expected.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (expected[i])
            EXPECT_EQ(actions[i], expected[i]) << i;
        else
            EXPECT_TRUE(actions[i]->isSeparator()) << i;
    }

    helper.commandKey = "ActSomethingElse";
    EXPECT_EQ(window->_MenuInsertPoint(&helper), 0);
    helper.commandKey = "ActApplyMultiLayout";
    MainWindowHooks().fillLayoutPresets = [](TMenuAndBarBuilderHelper*, TActionRegistry*) { return 7; };
    EXPECT_EQ(window->_MenuInsertPoint(&helper), 0) << "multi-layout presets are off";
    MainWindowHooks().multiLayoutPresets = true;
    EXPECT_EQ(window->_MenuInsertPoint(&helper), 7);
}

TEST_F(MainWindowCommandBars, RemovingTellsWhetherTheWindowHadTheBar)
{
    TMainWindowWithExtras* window = make();
    auto* placed = new TCommandBar(window, "M", 0, 0, 0, 0, Qt::TopToolBarArea);
    auto* never = new TCommandBar(window, "M", 0, 1, 0, 0, Qt::TopToolBarArea);
    window->AddCommandBar(placed);
    EXPECT_FALSE(window->RemoveCommandBar(placed));
    EXPECT_TRUE(window->commandBars().isEmpty());
    EXPECT_EQ(window->toolBarArea(placed), Qt::NoToolBarArea);
    EXPECT_TRUE(window->RemoveCommandBar(never));
    EXPECT_TRUE(window->RemoveCommandBar(placed)) << "taken off already";
}

// --- recent files and projects ---

using MainWindowRecentMenus = MainWindowBase;

TEST_F(MainWindowRecentMenus, FileMenuRefreshesOnlyInTheApplicationWindow)
{
    QList<int> limits;
    QList<QMenu*> menus;
    MainWindowHooks().fillRecentFiles = [&](QMenu* menu, TActionRegistry*, int limit) {
        menus.append(menu);
        limits.append(limit);
        return 3;
    };
    TMainWindowWithExtras* window = make(QByteArrayLiteral("AppMainWindow"));
    auto* fileMenu = new QMenu(window);
    fileMenu->setObjectName(QStringLiteral("MenuBarMain/MenuFile"));
    window->SetFileMenuKey("MenuFile");
    window->ConnectMenu(fileMenu, "MenuFile");
    emit fileMenu->aboutToShow();
    MainWindowHooks().fullRecentLists = true;
    EXPECT_EQ(window->_UpdateFileMenu(), 3);
    EXPECT_EQ(limits, (QList<int>{-1, INT_MAX}));
    EXPECT_EQ(menus, (QList<QMenu*>{fileMenu, fileMenu}));

    TMainWindowWithExtras* other = make(QByteArrayLiteral("WaveHistory"));
    auto* otherMenu = new QMenu(other);
    otherMenu->setObjectName(QStringLiteral("MenuFile"));
    other->SetFileMenuKey("MenuFile");
    EXPECT_EQ(other->_UpdateFileMenu(), 0);
    EXPECT_EQ(limits.size(), 2);
}

TEST_F(MainWindowRecentMenus, ProjectMenuIsASubMenuOfTheFileMenuWhenItsKeySaysSo)
{
    QList<QMenu*> menus;
    QList<QByteArray> sections;
    MainWindowHooks().fillRecentProjects = [&](QMenu* menu, TActionRegistry*, const QByteArray& section) {
        menus.append(menu);
        sections.append(section);
        return 2;
    };
    TMainWindowWithExtras* window = make(QByteArrayLiteral("AppMainWindow"));
    auto* fileMenu = new QMenu(window);
    fileMenu->setObjectName(QStringLiteral("MenuFile"));
    auto* elsewhere = new QMenu(window);
    elsewhere->setObjectName(QStringLiteral("SubMenuProject"));
    auto* projectMenu = new QMenu(fileMenu);
    projectMenu->setObjectName(QStringLiteral("MenuFile/SubMenuProject"));
    window->SetFileMenuKey("MenuFile");
    window->setProjectMenuKey("SubMenuProject");
    window->ConnectMenu(projectMenu, "SubMenuProject");
    emit projectMenu->aboutToShow();
    EXPECT_EQ(menus, (QList<QMenu*>{projectMenu}));
    EXPECT_EQ(sections, (QList<QByteArray>{"Project"}));

    window->setProjectMenuKey("MenuProjects");
    auto* ownMenu = new QMenu(window);
    ownMenu->setObjectName(QStringLiteral("MenuProjects"));
    EXPECT_EQ(window->_UpdateProjectMenu(), 2);
    EXPECT_EQ(menus.last(), ownMenu);
}

// --- closing ---

// The application's side of the close, recorded.
class TMainWindowTestApplication final : public IMainWindowApplication
{
public:
    bool mayCloseMainWindow() override
    {
        calls << "may close";
        return mayClose;
    }
    bool hasPendingQuit() const override { return pendingQuit; }
    void initiateIrreversibleQuitting() override
    {
        calls << "quitting";
        quitting = true;
    }
    bool isQuitting() const override { return quitting; }
    bool isForcedQuit() const override { return forced; }
    int exitRequestDepth() const override { return exitDepth; }
    void beforeQuit() override { calls << "before quit"; }
    void afterClose() override { calls << "after close"; }

    bool mayClose = true;
    bool pendingQuit = false;
    bool quitting = false;
    bool forced = false;
    int exitDepth = 0;
    QStringList calls;
};

class MainWindowClosing : public MainWindowBase
{
protected:
    void SetUp() override
    {
        MainWindowBase::SetUp();
        SetMainWindowApplication(&application);
        TMainWindowHooks& hooks = MainWindowHooks();
        hooks.saveAll = [this](QWidget*, int kind) {
            application.calls << QStringLiteral("save all %1").arg(kind);
            return saveAllAgrees;
        };
        hooks.withdrawCloseRequests = [this] { application.calls << "withdraw"; };
        hooks.recordGlobalLayout = [this] { application.calls << "record layout"; };
        hooks.closeAllWorkspaces = [this](QWidget* except) {
            application.calls << "close workspaces";
            closeExcept = except;
        };
    }

    TMainWindowWithExtras* shownWindow()
    {
        TMainWindowWithExtras* window = make();
        window->show();
        return window;
    }

    TMainWindowTestApplication application;
    bool saveAllAgrees = true;
    QWidget* closeExcept = nullptr;
};

TEST_F(MainWindowClosing, OneOfTwoQuittingWindowsClosesWithoutQuestions)
{
    QPointer<TMainWindowWithExtras> first = shownWindow();
    QPointer<TMainWindowWithExtras> second = shownWindow();
    EXPECT_TRUE(first->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "deleted when closed";
    EXPECT_TRUE(application.calls.isEmpty()) << application.calls.join(", ").toStdString();
    ASSERT_FALSE(second.isNull());
    second->hide();
}

TEST_F(MainWindowClosing, WithoutAnApplicationTheWindowSimplyCloses)
{
    SetMainWindowApplication(nullptr);
    QPointer<TMainWindowWithExtras> window = shownWindow();
    if (MainWindowApplication())
        GTEST_SKIP() << "this program has an application object";
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowClosing, LastWindowAsksTheApplicationAndTheSaveAll)
{
    const struct
    {
        const char* name;
        bool mayClose;
        bool saveAllAgrees;
        int exitDepth;
        bool closed;
        QStringList calls;
    } cases[] = {
        {"refused by the application", false, true, 0, false, {"may close"}},
        {"refused by the save-all", true, false, 0, false, {"may close", "save all 3", "withdraw"}},
        {"from the Exit command", true, false, 1, false, {"may close", "save all 4", "withdraw"}},
        {"not quitting yet", true, true, 0, true, {"may close", "save all 3"}},
    };
    for (const auto& c : cases) {
        application = TMainWindowTestApplication();
        application.mayClose = c.mayClose;
        application.exitDepth = c.exitDepth;
        saveAllAgrees = c.saveAllAgrees;
        QPointer<TMainWindowWithExtras> window = shownWindow();
        EXPECT_EQ(window->close(), c.closed) << c.name;
        EXPECT_EQ(application.calls, c.calls) << c.name;
        EXPECT_EQ(MainWindowClosingDepth(), 0) << c.name;
        if (window)
            window->hide();
    }
}

TEST_F(MainWindowClosing, QuittingRecordsTheLayoutAndClosesTheOtherWorkspaces)
{
    const struct
    {
        const char* name;
        bool forced;
        bool noLayoutAtExit;
        QStringList calls;
    } cases[] = {
        {"pending quit", false, false,
         {"may close", "quitting", "record layout", "before quit", "close workspaces", "after close"}},
        {"no layout at exit", false, true, {"may close", "quitting", "before quit", "close workspaces", "after close"}},
        {"forced", true, false, {"may close", "quitting", "before quit", "close workspaces", "after close"}},
    };
    for (const auto& c : cases) {
        application = TMainWindowTestApplication();
        application.pendingQuit = true;
        application.forced = c.forced;
        MainWindowHooks().noLayoutAtExit = c.noLayoutAtExit;
        auto* kept = new QWidget;
        QPointer<QWidget> keptGuard = kept;
        MainWindowHooks().keptDialog = kept;
        QPointer<TMainWindowWithExtras> window = shownWindow();
        EXPECT_TRUE(window->close()) << c.name;
        EXPECT_EQ(application.calls, c.calls) << c.name;
        EXPECT_EQ(closeExcept, window.data()) << c.name;
        EXPECT_TRUE(keptGuard.isNull()) << c.name;
    }
}

} // namespace
