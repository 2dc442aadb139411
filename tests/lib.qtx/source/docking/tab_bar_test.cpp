#include "lib.qtx/source/docking/tab_bar.h"

#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/docking/tab_group_factory.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "lib.qtx/source/style/widgets/spin_progress.h"
#include "tests/lib.qtx/source/docking/tab_test_panel.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A shown group with one panel per caption; file groups (lazy) have
// closable tabs and spring-loaded tabs.
class TabBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The wheel's step interval counts from the process start.
        while (ElapsedMilliseconds() < 400)
            QThread::msleep(20);
    }

    void TearDown() override
    {
        group.reset();
        TabGroupHooks() = TTabGroupHooks();
        TabOfIsolatedToolWindowsVisible() = true;
        TabOfSoloDocumentVisible() = true;
        TabBarPaintSeen() = true;
    }

    void makeGroup(bool files, int tabs)
    {
        group = std::make_unique<TTabGroup>(nullptr, nullptr, files, QByteArray("{group}"));
        group->setGeometry(100, 100, 500, 300);
        for (int i = 0; i < tabs; ++i) {
            auto* panel = new TTabTestPanel(QByteArray("Panel") + QByteArray::number(i), kDockFitsWide, files);
            panels.push_back(panel);
            group->tg_insertPanel(kPlaceEnd, panel);
        }
        group->show();
        PumpFor(10ms);
    }

    TTabBar* bar() const { return group->tabBar(); }

    void wheel(QPoint angle, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        TabBarPaintSeen() = true;
        const QPointF at(5, 5);
        QWheelEvent event(at, bar()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(bar(), &event);
    }

    std::unique_ptr<TTabGroup> group;
    std::vector<TTabTestPanel*> panels;
};

TEST_F(TabBarTest, KindsSetTheLookOfTheBar)
{
    makeGroup(false, 1);
    EXPECT_TRUE(bar()->property("_cm_SingleTabIsWide").toBool());
    EXPECT_EQ(bar()->iconSize(), QSize(12, 12));
    EXPECT_FALSE(bar()->tabsClosable());
    EXPECT_TRUE(bar()->property("k_prop_skipAutoTabChange").toBool());

    TTabBar files(nullptr, nullptr, kTabBarFiles);
    EXPECT_FALSE(files.property("_cm_SingleTabIsWide").isValid());
    EXPECT_TRUE(files.documentMode());
    EXPECT_TRUE(files.tabsClosable());
    EXPECT_TRUE(files.isMovable());
    EXPECT_TRUE(files.acceptDrops());
}

// Ctrl+wheel moves to the next or previous tab that is enabled and visible,
// wrapping; without Ctrl or with one tab nothing happens.
TEST_F(TabBarTest, CtrlWheelSwitchesToTheNextUsableTab)
{
    struct TCase
    {
        const char* name;
        int tabs;
        int disabled;
        int start;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    const TCase cases[] = {
        {"forward over a disabled tab", 3, 1, 0, {0, 120}, Qt::ControlModifier, 2},
        {"backward wraps to the last", 3, -1, 0, {0, -120}, Qt::ControlModifier, 2},
        {"forward wraps to the first", 3, -1, 2, {0, 120}, Qt::ControlModifier, 0},
        {"the larger component counts", 3, -1, 1, {-120, 40}, Qt::ControlModifier, 0},
        {"without Ctrl nothing", 3, -1, 0, {0, 120}, Qt::NoModifier, 0},
        {"one tab nothing", 1, -1, 0, {0, 120}, Qt::ControlModifier, 0},
        {"only disabled others: stays", 2, 1, 0, {0, 120}, Qt::ControlModifier, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        panels.clear();
        makeGroup(false, c.tabs);
        if (c.disabled >= 0)
            bar()->setTabEnabled(c.disabled, false);
        bar()->setCurrentIndex(c.start);
        wheel(c.angle, c.modifiers);
        EXPECT_EQ(bar()->currentIndex(), c.expected);
    }
}

TEST_F(TabBarTest, FastNotchesSwitchOneTabAndEachSwitchWaitsForAPaint)
{
    makeGroup(false, 4);
    wheel({0, 120});
    wheel({0, 120}); // within 250 ms
    EXPECT_EQ(bar()->currentIndex(), 1);

    QThread::msleep(300);
    QWheelEvent event(QPointF(5, 5), bar()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    TabBarPaintSeen() = false; // the last switch is not painted yet
    QCoreApplication::sendEvent(bar(), &event);
    EXPECT_EQ(bar()->currentIndex(), 1);

    bar()->repaint();
    EXPECT_TRUE(TabBarPaintSeen());
    QThread::msleep(300);
    QCoreApplication::sendEvent(bar(), &event);
    EXPECT_EQ(bar()->currentIndex(), 2);
}

QMimeData* TabBarTestFileDrag()
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/music/take.wav"))});
    return data;
}

// A file dragged over a non-current file tab makes it current after 400 ms;
// jitter under 4 px keeps the wait, a larger move restarts it.
TEST_F(TabBarTest, FileDragRestingOverATabSpringsItOpen)
{
    makeGroup(true, 3);
    ASSERT_EQ(bar()->kind(), kTabBarFiles);
    bar()->setCurrentIndex(0);
    std::unique_ptr<QMimeData> data(TabBarTestFileDrag());
    const QPoint over = bar()->tabRect(2).center();
    QCursor::setPos(bar()->mapToGlobal(over));

    QDragEnterEvent enter(over, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(bar()->isSpringTimerRunning());
    EXPECT_EQ(bar()->springTab(), 2);

    QDragMoveEvent jitter(over + QPoint(2, 1), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(bar(), &jitter);
    EXPECT_EQ(bar()->springPoint(), over);
    QDragMoveEvent moved(over + QPoint(3, 1), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                         Qt::NoModifier);
    QCoreApplication::sendEvent(bar(), &moved);
    EXPECT_EQ(bar()->springPoint(), over + QPoint(3, 1));

    EXPECT_EQ(bar()->currentIndex(), 0);
    ASSERT_TRUE(PumpUntil([&] { return bar()->currentIndex() == 2; }, 2s));
    EXPECT_FALSE(bar()->isSpringTimerRunning());
}

TEST_F(TabBarTest, SpringWaitEndsOffTheTabsAndOnLeave)
{
    makeGroup(true, 3);
    std::unique_ptr<QMimeData> data(TabBarTestFileDrag());
    const QPoint over = bar()->tabRect(1).center();
    QDragEnterEvent enter(over, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar(), &enter);
    ASSERT_TRUE(bar()->isSpringTimerRunning());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(bar(), &leave);
    EXPECT_FALSE(bar()->isSpringTimerRunning());

    QCoreApplication::sendEvent(bar(), &enter);
    QDragMoveEvent offTabs(QPoint(bar()->width() - 2, 2), Qt::CopyAction, data.get(), Qt::LeftButton,
                           Qt::NoModifier);
    if (bar()->tabAt(offTabs.position().toPoint()) < 0) {
        QCoreApplication::sendEvent(bar(), &offTabs);
        EXPECT_FALSE(bar()->isSpringTimerRunning());
    }
}

// A drop is finished on a later turn: the file bar then hands it to the
// main window with its group's key and the tab under the drop.
TEST_F(TabBarTest, FileDropReachesTheWorkspaceOnALaterTurn)
{
    struct TDropSeen
    {
        int kind = -1;
        QByteArray area;
        int code = 0;
        QList<QUrl> urls;
    } seen;
    TabGroupHooks().dropOnWorkspace = [&](TTabBar*, int kind, const QByteArray& area, int code, const QVariant&,
                                          const QMimeData* data) {
        seen = {kind, area, code, data ? data->urls() : QList<QUrl>()};
    };
    makeGroup(true, 3);
    std::unique_ptr<QMimeData> data(TabBarTestFileDrag());
    const QPoint over = bar()->tabRect(1).center();
    QDragEnterEvent enter(over, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar(), &enter);
    QDropEvent drop(over, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar(), &drop);
    EXPECT_EQ(seen.kind, -1); // not now
    ASSERT_TRUE(PumpUntil([&] { return seen.kind != -1; }, 1s));
    EXPECT_EQ(seen.kind, kTabBarFiles);
    EXPECT_EQ(seen.area, "{group}");
    EXPECT_EQ(seen.code, 1);
    EXPECT_EQ(seen.urls, data->urls());
}

TEST_F(TabBarTest, ToolWindowBarsIgnoreDrags)
{
    makeGroup(false, 3);
    std::unique_ptr<QMimeData> data(TabBarTestFileDrag());
    QDragEnterEvent enter(bar()->tabRect(1).center(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(bar(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(bar()->isSpringTimerRunning());
}

TEST_F(TabBarTest, MiddleClickClosesAndCtrlClickOnlyReports)
{
    makeGroup(true, 3);
    bar()->setCurrentIndex(0);
    QSignalSpy closes(bar(), &QTabBar::tabCloseRequested);
    QSignalSpy clicks(bar(), &QTabBar::tabBarClicked);
    const QPoint tab1 = bar()->tabRect(1).center();

    QTest::mouseClick(bar(), Qt::MiddleButton, Qt::NoModifier, tab1);
    ASSERT_EQ(closes.count(), 1);
    EXPECT_EQ(closes.at(0).at(0).toInt(), 1);

    QTest::mouseClick(bar(), Qt::LeftButton, Qt::ControlModifier, tab1);
    EXPECT_EQ(bar()->currentIndex(), 0);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
}

// The busy indicator takes the close button's place; the button comes back
// when the tab is ready, and a busy tab is not dragged.
TEST_F(TabBarTest, BusyTabShowsAnIndicatorAndCannotBeDragged)
{
    makeGroup(true, 2);
    QWidget* closeButton = bar()->tabButton(1, QTabBar::RightSide);
    ASSERT_NE(closeButton, nullptr);
    int docDrags = 0;
    TabGroupHooks().isDocView = [&](QWidget*) {
        ++docDrags;
        return true;
    };

    bar()->setTabBusy(1, true);
    auto* indicator = qobject_cast<TSpinProgress*>(bar()->tabButton(1, QTabBar::RightSide));
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(bar()->busyCount(), 1);
    bar()->setTabBusy(1, true); // already busy: nothing changes
    EXPECT_EQ(bar()->tabButton(1, QTabBar::RightSide), indicator);

    bar()->_DragStart(bar(), bar()->tabRect(1).center());
    EXPECT_EQ(docDrags, 0);

    bar()->setTabBusy(1, false);
    EXPECT_EQ(bar()->tabButton(1, QTabBar::RightSide), closeButton);
    EXPECT_EQ(bar()->busyCount(), 0);
    EXPECT_FALSE(bar()->isTabBusy(1));
}

TEST_F(TabBarTest, TabsWithoutRecordsStayAsTheyAre)
{
    makeGroup(false, 2); // tool windows keep no records unless asked
    bar()->setTabBusy(0, true);
    EXPECT_EQ(bar()->busyCount(), 0);
    bar()->setTabBusy(7, true);
    EXPECT_EQ(bar()->busyCount(), 0);
}

// One tool window: the tab stretches, carries the dock-menu button, and the
// button opens the panel's menu 2 px below itself.
TEST_F(TabBarTest, WideSingleTabOpensThePanelMenuBelowItsButton)
{
    QByteArray shownKind;
    QPoint shownAt;
    TabGroupHooks().dockMenu = [&](const QByteArray& kind, QWidget*, QWidget*) {
        shownKind = kind;
        auto* menu = new QMenu;
        menu->addAction(QStringLiteral("Float"));
        return menu;
    };
    TabGroupHooks().runMenu = [&](QMenu*, const QPoint& position) { shownAt = position; };
    makeGroup(false, 1);
    ASSERT_TRUE(bar()->isWideSingleTab());
    auto* button = qobject_cast<TDockTabMenuButton*>(bar()->tabButton(0, QTabBar::RightSide));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->sizeHint(), QSize(16, 16));

    emit button->pressed();
    EXPECT_EQ(shownKind, "Panel");
    EXPECT_EQ(shownAt, button->mapToGlobal(QPoint(0, button->height() - 1 + 2)));
}

TEST_F(TabBarTest, RightClickOnEmptyBarSpaceOpensTheGroupMenu)
{
    QByteArray shownKind;
    TabGroupHooks().dockMenu = [&](const QByteArray& kind, QWidget*, QWidget*) {
        shownKind = kind;
        return new QMenu;
    };
    TabGroupHooks().runMenu = [](QMenu*, const QPoint&) {};
    makeGroup(false, 2);
    bar()->_PopupMenuForTab(-1, QRect());
    EXPECT_EQ(shownKind, "TabGroup");

    shownKind.clear();
    bar()->_PopupMenuForTab(0, QRect());
    EXPECT_EQ(shownKind, "Panel");
}

TEST_F(TabBarTest, MinimumSizeNeverSqueezesASingleTab)
{
    makeGroup(false, 1);
    EXPECT_EQ(bar()->minimumSizeHint().height(), bar()->sizeHint().height());
    EXPECT_GE(bar()->minimumSizeHint().width(), std::max(60, bar()->sizeHint().width()));
    bar()->setShape(QTabBar::RoundedWest);
    EXPECT_GE(bar()->minimumSizeHint().height(), 60);
}

} // namespace
