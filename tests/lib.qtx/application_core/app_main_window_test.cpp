// The framework's main window inside the test application: its registry of
// menus, its window commands, drops, side windows and the clipboard command.
// A closing main window ends the run, so the windows here refuse their
// close unless a fresh process checks it.

#include "app_test_support.h"

#include "foundation/tasks/task_scope.h"
#include "foundation/threads/thread_context.h"
#include "lib.qtx/source/application/exit_command.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/application/input_state.h"
#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/mainwindow/app_main_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <memory>

namespace {

class TFakeTabGroup : public IPrevNextTabBar
{
public:
    int tabCount() const override { return tabs; }
    int currentTabIndex() const override { return current; }
    int previousTabIndex() const override { return previous; }
    void setCurrentTabIndex(int index) override
    {
        previous = current;
        current = index;
    }

    int tabs = 0;
    int current = 0;
    int previous = -1;
    QObject* document = nullptr;
};

// A main window whose close only counts: closing the real one ends the run.
class TTestAppMainWindow : public TAppMainWindow
{
public:
    TTestAppMainWindow()
        : TAppMainWindow(nullptr, QStringLiteral("AppMainWindow"), QByteArrayLiteral("AppMainWindowTestRegistry"),
                         QByteArrayLiteral("MenuBarMain"), 0x1)
    {
    }

    IPrevNextTabBar* currentFileTabGroup() const override
    {
        return group.tabs > 0 ? const_cast<TFakeTabGroup*>(&group) : nullptr;
    }
    bool command(const char* slot) { return QMetaObject::invokeMethod(this, slot, Qt::DirectConnection); }

    TFakeTabGroup group;
    int closes = 0;
    int exitDepthAtClose = -1;

protected:
    QObject* currentTabDocument() const override { return group.tabs > 0 ? group.document : nullptr; }

    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        exitDepthAtClose = ExitCommandDepth();
        event->ignore();
    }
};

Qt::KeyboardModifiers ControlDown()
{
    return Qt::ControlModifier;
}

Qt::KeyboardModifiers NothingDown()
{
    return Qt::NoModifier;
}

class AppMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GuiHooks();
        gStayOnTop = false;
        gNextTabWinToggle = false;
        gNextTabWinPresses = 0;
        SetPhysicalInputQuery(&NothingDown, nullptr);
    }

    void TearDown() override
    {
        window.reset();
        GuiHooks() = m_saved;
        SetPhysicalInputQuery(nullptr, nullptr);
        TheGuiApplication()->setMainWindow(nullptr);
    }

    TTestAppMainWindow& make()
    {
        window = std::make_unique<TTestAppMainWindow>();
        return *window;
    }

    std::unique_ptr<TTestAppMainWindow> window;

private:
    TGuiHooks m_saved;
};

TEST_F(AppMainWindowTest, TheOneWindowIsKnownForItsLife)
{
    QWidget* registered = nullptr;
    GuiHooks().registerMainWindow = [&registered](QWidget* w) { registered = w; };
    TTestAppMainWindow& w = make();
    EXPECT_EQ(gAppMainWindow, &w);
    EXPECT_EQ(registered, &w);
    EXPECT_EQ(w.workspaceOptions(), 0x1Bu) << "0x1A always added";
    EXPECT_FALSE(w.layoutApplied());
    window.reset();
    EXPECT_EQ(gAppMainWindow, nullptr);
}

TEST_F(AppMainWindowTest, MenusAreKeptSortedOnePerKey)
{
    QMenu a;
    QMenu b;
    QMenu c;
    TAppMainWindow::registerMenu(5, &a);
    EXPECT_EQ(TAppMainWindow::registeredMenu(5), nullptr) << "no window yet";
    make();
    for (const auto& [key, menu] : {std::pair<quint64, QMenu*>{9, &a}, {1, &b}, {5, &a}, {20, &c}, {3, &b}})
        TAppMainWindow::registerMenu(key, menu);
    TAppMainWindow::registerMenu(5, &c);
    EXPECT_EQ(TAppMainWindow::registeredMenu(5), &c) << "a second registration replaces";
    EXPECT_EQ(TAppMainWindow::registeredMenu(1), &b);
    EXPECT_EQ(TAppMainWindow::registeredMenu(20), &c);
    EXPECT_EQ(TAppMainWindow::registeredMenu(7), nullptr);
}

TEST_F(AppMainWindowTest, TabCommandsWrapAroundAndNeedTwoTabs)
{
    QList<std::pair<bool, int>> reports;
    bool updating = false;
    GuiHooks().reportActionState = [&](QObject*, bool enabled, uint8_t checked) {
        reports.append({enabled, checked});
        return !updating && enabled;
    };
    TTestAppMainWindow& w = make();
    const struct
    {
        const char* command;
        int tabs;
        int current;
        int expected;
    } cases[] = {
        {"_ActNextTab", 2, 1, 0}, {"_ActNextTab", 3, 0, 1}, {"_ActPrevTab", 2, 0, 1},
        {"_ActPrevTabWin", 3, 2, 1}, {"_ActNextTab", 1, 0, 0}, {"_ActPrevTab", 1, 0, 0},
    };
    for (const auto& c : cases) {
        w.group = TFakeTabGroup();
        w.group.tabs = c.tabs;
        w.group.current = c.current;
        reports.clear();
        ASSERT_TRUE(w.command(c.command));
        EXPECT_EQ(w.group.current, c.expected) << c.command << " " << c.tabs << " " << c.current;
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports.first().first, c.tabs > 1);
        EXPECT_EQ(reports.first().second, 255) << "not checkable";
    }
    // An update only asks for the state.
    updating = true;
    w.group.tabs = 3;
    w.group.current = 0;
    w.command("_ActNextTab");
    EXPECT_EQ(w.group.current, 0);
}

TEST_F(AppMainWindowTest, NextTabWindowSwitchesBackOnTheFirstPressWithControl)
{
    TTestAppMainWindow& w = make();
    w.group.tabs = 4;
    w.command("_ActNextTabWin");
    EXPECT_EQ(w.group.current, 1) << "first press: the next tab";
    SetPhysicalInputQuery(&ControlDown, nullptr);
    gNextTabWinPresses = 0; // Control was pressed again
    w.command("_ActNextTabWin");
    EXPECT_EQ(w.group.current, 0) << "back to the tab before";
    w.command("_ActNextTabWin");
    EXPECT_EQ(w.group.current, 1) << "held: forward";
    w.command("_ActNextTabWin");
    EXPECT_EQ(w.group.current, 2);

    // A target the group cannot have is reported once.
    TLogCapture log;
    gNextTabWinPresses = 0;
    gNextTabWinToggle = true;
    w.group.previous = 9;
    w.command("_ActNextTabWin");
    gNextTabWinPresses = 0;
    gNextTabWinToggle = true;
    w.command("_ActNextTabWin");
    EXPECT_EQ(w.group.current, 2);
    int warnings = 0;
    for (const QString& text : log.texts())
        warnings += text.contains(QLatin1String("_ActNextTabWin (684)")) ? 1 : 0;
    EXPECT_EQ(warnings, 1) << "once per process";
}

TEST_F(AppMainWindowTest, StayOnTopKeepsTheWindowVisible)
{
    GuiHooks().reportActionState = [](QObject*, bool enabled, uint8_t) { return enabled; };
    TTestAppMainWindow& w = make();
    w.show();
    ASSERT_TRUE(PumpUntil([&w] { return w.isVisible(); }));
    w.command("_ActStayOnTop");
    EXPECT_TRUE(gStayOnTop);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(PumpUntil([&w] { return w.isVisible(); })) << "shown again after the flag change";
    w.command("_ActStayOnTop");
    EXPECT_FALSE(gStayOnTop);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(PumpUntil([&w] { return w.isVisible(); }));
}

TEST_F(AppMainWindowTest, LockLayoutAndWhatsThisReportTheirState)
{
    QList<uint8_t> checked;
    GuiHooks().reportActionState = [&checked](QObject*, bool enabled, uint8_t state) {
        checked.append(state);
        return enabled;
    };
    TTestAppMainWindow& w = make();
    bool& locked = GuiGeneralPreferences().lockWorkspaceLayout;
    const bool before = locked;
    w.command("_ActLockWorkspaceLayout");
    EXPECT_EQ(locked, !before);
    w.command("_ActLockWorkspaceLayout");
    EXPECT_EQ(locked, before);
    EXPECT_EQ(checked, (QList<uint8_t>{uint8_t(before), uint8_t(!before)}));
}

TEST_F(AppMainWindowTest, ExitWaitsForMouseActionsAndClosesPopupsFirst)
{
    bool dragging = true;
    int popupsClosed = 0;
    GuiHooks().mouseActionsRunning = [&dragging] { return dragging; };
    GuiHooks().closeActivePopups = [&popupsClosed](QWidget*) { return ++popupsClosed == 1; };
    TTestAppMainWindow& w = make();
    w.command("_ActExitApp");
    EXPECT_EQ(w.closes, 0) << "a drag in progress";
    EXPECT_EQ(popupsClosed, 0);
    dragging = false;
    w.command("_ActExitApp");
    EXPECT_EQ(w.closes, 0) << "the popup closes first";
    EXPECT_TRUE(PumpUntil([&w] { return w.closes == 1; })) << "then the delayed second call exits";
    EXPECT_EQ(w.exitDepthAtClose, 1) << "the close handling knows the exit command closes it";
    EXPECT_EQ(ExitCommandDepth(), 0);
}

TEST_F(AppMainWindowTest, DropsOpenLocalFilesOnly)
{
    QStringList opened;
    bool explicitly = false;
    GuiHooks().openFiles = [&](const QStringList& paths) {
        opened = paths;
        explicitly = FindTaskScope(CurrentThreadContext().taskScopes, TaskScopeKey(gUserExplicitlyOpensDocTag));
    };
    bool mayOpen = true;
    GuiHooks().dropMayOpenFiles = [&mayOpen](const QMimeData*) { return mayOpen; };
    TTestAppMainWindow& w = make();

    QMimeData text;
    text.setText(QStringLiteral("/m/a.wav"));
    EXPECT_FALSE(w.dropMimeData(&text)) << "no URLs";
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/a.wav"))});
    EXPECT_FALSE(w.dropMimeData(&remote)) << "no local file";
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/m/a.wav")), QUrl::fromLocalFile(QStringLiteral("/m/b.wav"))});
    mayOpen = false;
    EXPECT_FALSE(w.dropMimeData(&files)) << "the payload declines to be opened";
    EXPECT_TRUE(opened.isEmpty());
    mayOpen = true;
    EXPECT_TRUE(w.dropMimeData(&files));
    EXPECT_EQ(opened, (QStringList{"/m/a.wav", "/m/b.wav"}));
    EXPECT_TRUE(explicitly) << "the user asked for these documents";
    EXPECT_FALSE(FindTaskScope(CurrentThreadContext().taskScopes, TaskScopeKey(gUserExplicitlyOpensDocTag)));
}

TEST_F(AppMainWindowTest, SideWindowsHideAndShowWithTheMainWindow)
{
    auto* kept = new QWidget;
    auto* closed = new QWidget;
    const std::unique_ptr<QWidget> keptOwner(kept);
    kept->show();
    closed->show();
    GuiHooks().visibleSideWindows = [kept, closed] { return QList<QWidget*>{kept, closed}; };
    TTestAppMainWindow& w = make();
    w.show();
    ASSERT_TRUE(PumpUntil([&w] { return w.isVisible(); }));
    w.hide();
    EXPECT_FALSE(kept->isVisible());
    EXPECT_FALSE(closed->isVisible());
    delete closed;
    GuiHooks().visibleSideWindows = nullptr;
    w.show();
    EXPECT_TRUE(kept->isVisible()) << "shown again; the deleted one is skipped";
}

TEST_F(AppMainWindowTest, TheClipboardCommandFollowsTheClipboard)
{
    QAction openClipboard;
    GuiHooks().windowAction = [&openClipboard](QObject*, const QByteArray& key) {
        return key == "ActOpenClipboardFiles" ? &openClipboard : nullptr;
    };
    TTestAppMainWindow& w = make();
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/m/a.wav"))});
    QGuiApplication::clipboard()->setMimeData(files);
    w.command("_SystemClipboardUpdated");
    EXPECT_TRUE(openClipboard.isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("no files"));
    w.command("_SystemClipboardUpdated");
    EXPECT_FALSE(openClipboard.isEnabled());
}

TEST_F(AppMainWindowTest, WindowStateChangesUpdateTheFullScreenCommand)
{
    QList<QByteArray> updated;
    int captionUpdates = 0;
    GuiHooks().updateWindowAction = [&updated](QObject*, const QByteArray& key) { updated.append(key); };
    GuiHooks().updateCaptionButtons = [&captionUpdates](QWidget*) { ++captionUpdates; };
    TGuiApplication& app = *TheGuiApplication();
    const bool style = app.captionMenuBarStyle;
    app.captionMenuBarStyle = true;
    TTestAppMainWindow& w = make();
    QEvent change(QEvent::WindowStateChange);
    QCoreApplication::sendEvent(&w, &change);
    EXPECT_EQ(updated, QList<QByteArray>{"ActViewFullScreen"});
    EXPECT_EQ(captionUpdates, 1);
    app.captionMenuBarStyle = style;
}

TEST_F(AppMainWindowTest, CloseCommandsCloseAnotherWindowOrTheCurrentDocument)
{
    QList<QObject*> closedDocuments;
    GuiHooks().closeDocument = [&closedDocuments](QObject* document) { closedDocuments.append(document); };
    TTestAppMainWindow& w = make();
    QObject document;
    w.group.tabs = 2;
    w.group.document = &document;
    w.command("_ActCloseWindow");
    w.command("_ActCloseWindow2");
    EXPECT_EQ(closedDocuments, (QList<QObject*>{&document, &document}));
    w.group.document = nullptr;
    w.command("_ActCloseWindow");
    EXPECT_EQ(closedDocuments.size(), 2) << "no document in the current tab";
}

// The real close handling: a run with background tasks refuses it; without
// them the window closes and the run begins to quit.
TEST(AppMainWindowClose, ClosingEndsTheRunUnlessTasksRun)
{
    FreshApplication fresh;
    fresh.run([] {
        TAppMainWindow window(nullptr, QStringLiteral("AppMainWindow"), QByteArrayLiteral("AppMainWindowTestRegistry"),
                              QByteArrayLiteral("MenuBarMain"), 0);
        window.show();
        TestApplicationTasks() = {QStringLiteral("Render")};
        window.close();
        if (!window.isVisible())
            return std::string("closed although a task runs");
        if (TheApplication()->isQuitting())
            return std::string("quitting although a task runs");
        TestApplicationTasks().clear();
        window.close();
        if (window.isVisible())
            return std::string("still open without tasks");
        if (!TheApplication()->isQuitting())
            return std::string("the run does not quit");
        return std::string();
    },
              "--unit_test"); // the refusal is logged, not shown
}

TEST(AppMainWindowClose, ACancelledStartupQuits)
{
    FreshApplication fresh;
    fresh.run([] {
        GuiHooks().showStartupDialog = [](QWidget*, int, const TStartupSetup&) {
            TStartupDialogResult result;
            result.cancelled = true;
            return result;
        };
        TAppMainWindow window(nullptr, QStringLiteral("AppMainWindow"), QByteArrayLiteral("AppMainWindowTestRegistry"),
                              QByteArrayLiteral("MenuBarMain"), 0);
        window.runStartupProcedure();
        if (!TheApplication()->isQuitting())
            return std::string("the run goes on after the start dialog was cancelled");
        if (!TheApplication()->mainWindowQuitRequested)
            return std::string("the main window did not ask to quit");
        return std::string();
    });
}

} // namespace
