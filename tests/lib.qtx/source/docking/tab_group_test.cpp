#include "lib.qtx/source/docking/tab_group.h"

#include "lib.qtx/source/docking/tab_bar.h"
#include "lib.qtx/source/docking/tab_group_factory.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "lib.qtx/source/widgets/fade_in_menu_button.h"
#include "tests/lib.qtx/source/docking/tab_test_panel.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>

#include <memory>

namespace {

using namespace std::chrono_literals;

class TabGroupTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        group.reset();
        TabGroupHooks() = TTabGroupHooks();
        TabOfIsolatedToolWindowsVisible() = true;
        TabOfSoloDocumentVisible() = true;
    }

    void makeGroup(bool lazy = false)
    {
        group = std::make_unique<TTabGroup>(nullptr, nullptr, lazy, QByteArray("{group}"));
        group->setGeometry(100, 100, 400, 300);
        group->show();
    }

    TTabTestPanel* add(const QByteArray& key, int code = kPlaceEnd, int flags = kDockFitsWide | kDockFitsTall)
    {
        auto* panel = new TTabTestPanel(key, flags);
        group->tg_insertPanel(code, panel);
        return panel;
    }

    QStringList texts() const
    {
        QStringList list;
        for (int i = 0; i < group->tabBar()->count(); ++i)
            list << group->tabBar()->tabText(i);
        return list;
    }

    std::unique_ptr<TTabGroup> group;
};

// Where tg_insertPanel puts a panel for each place code.
TEST_F(TabGroupTest, PlaceCodesChooseTheTab)
{
    struct TCase
    {
        const char* name;
        int code;
        QByteArray neighbour;
        QStringList expected;
    };
    const TCase cases[] = {
        {"end", kPlaceEnd, {}, {"A", "B", "C", "N"}},
        {"unset appends", kPlaceUnset, {}, {"A", "B", "C", "N"}},
        {"start", kPlaceStart, {}, {"N", "A", "B", "C"}},
        {"index 1", 1, {}, {"A", "N", "B", "C"}},
        {"index past the end appends", 9, {}, {"A", "B", "C", "N"}},
        {"unknown negative appends", -99, {}, {"A", "B", "C", "N"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        makeGroup();
        add("A");
        add("B");
        add("C");
        TTabTestPanel* inserted = add("N", c.code);
        EXPECT_EQ(texts(), c.expected);
        EXPECT_EQ(inserted->hostGroup(), group.get());
        EXPECT_EQ(group->tg_indexOfPanel(inserted), int(c.expected.indexOf("N")));
        EXPECT_EQ(group->tg_panelAt(group->tg_indexOfPanel(inserted)), inserted);
    }
}

TEST_F(TabGroupTest, ImmediateGroupRefusesATabWithoutWidget)
{
    makeGroup();
    EXPECT_EQ(group->insertTab(-1, nullptr, QIcon(), "X", "X", TTabColor(), QString(), QVariant(1), false), -1);
    EXPECT_EQ(group->tg_insertTabContent(kPlaceEnd, TContent("Common", "X"), false), -1);
    EXPECT_EQ(group->tg_numTabs(), 0);
}

TEST_F(TabGroupTest, AmpersandShowsInsteadOfMakingAMnemonic)
{
    makeGroup();
    TTabTestPanel* panel = add("Rock&Roll");
    EXPECT_EQ(group->tabBar()->tabText(0), "Rock&&Roll");
    panel->caption = "Q&A";
    group->tg_updateTab(0);
    EXPECT_EQ(group->tabBar()->tabText(0), "Q&&A");
    EXPECT_EQ(group->tabBar()->richLabels.value("Rock&&Roll"), "Rock&Roll tip");
}

TEST_F(TabGroupTest, RemovingAPanelRemovesItsTabAndPage)
{
    makeGroup();
    TTabTestPanel* a = add("A");
    TTabTestPanel* b = add("B");
    add("C");
    group->setCurrentIndex(1);
    EXPECT_EQ(group->tg_removeTabAt(1), b);
    EXPECT_EQ(b->parentWidget(), nullptr);
    EXPECT_EQ(b->hostGroup(), nullptr);
    EXPECT_EQ(texts(), QStringList({"A", "C"}));
    EXPECT_EQ(group->pageStack()->count(), 2);
    delete b;

    group->tg_removePanel(a);
    EXPECT_EQ(texts(), QStringList({"C"}));
    delete a;
    EXPECT_EQ(group->tg_removeTabAt(5), nullptr);
}

TEST_F(TabGroupTest, ActivationHistoryKeepsTwentyFiveWithoutDuplicates)
{
    makeGroup();
    for (int i = 0; i < 30; ++i)
        add(QByteArray("P") + QByteArray::number(i));
    for (int i = 0; i < 30; ++i)
        group->setCurrentIndex(i);
    group->setCurrentIndex(3);
    group->setCurrentIndex(29);
    const QList<QVariant>& history = group->activationHistory();
    EXPECT_EQ(history.size(), TTabGroup::kHistoryLimit);
    EXPECT_EQ(history.count(group->tabBar()->tabData(29)), 1);
    EXPECT_EQ(history.at(1), group->tabBar()->tabData(3));
    EXPECT_EQ(group->previousTabIndex(), 3);
}

TEST_F(TabGroupTest, TabAfterClosingFollowsThePreference)
{
    makeGroup();
    for (const char* key : {"A", "B", "C", "D"})
        add(key);
    const auto data = [&](int i) { return group->tabBar()->tabData(i); };
    group->setCurrentIndex(3);
    group->setCurrentIndex(1);
    struct TCase
    {
        int preference;
        int closing;
        int expected;
    };
    const TCase cases[] = {
        {0, 1, 3}, // previously active
        {1, 1, 0}, // at its left
        {1, 0, 1}, // first tab: its right
        {2, 1, 2}, // at its right
        {2, 3, 2}, // last tab: its left
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preference << " closing " << c.closing);
        TabGroupHooks().afterClosingTab = [&] { return c.preference; };
        EXPECT_EQ(group->tabAfterClosing(data(c.closing)), data(c.expected));
    }
}

TEST_F(TabGroupTest, UnchangedEnabledStateLeavesTheLabelAlone)
{
    makeGroup();
    TTabTestPanel* panel = add("A");
    group->tg_setTabEnabled(0, true, true);
    EXPECT_FALSE(panel->labelHidden());
    EXPECT_EQ(group->tabBar()->tabText(0), "A");

    group->tg_setTabEnabled(0, false, true);
    EXPECT_FALSE(group->tabBar()->isTabEnabled(0));
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_TRUE(panel->labelHidden());
    EXPECT_TRUE(group->tabBar()->tabText(0).isEmpty());
}

// One tool window: a wide tab with the dock-menu button, hidden corner
// button, fixed tabs; a second restores them.
TEST_F(TabGroupTest, SingleToolWindowGetsTheWideTab)
{
    TabGroupHooks().dockMenu = [](const QByteArray&, QWidget*, QWidget*) { return new QMenu; };
    TTabGroupFactory factory;
    QWidget window;
    group.reset(static_cast<TTabGroup*>(factory.create(&window, "{tools}", QByteArray())));
    ASSERT_NE(group->cornerWidget(), nullptr);
    EXPECT_EQ(group->cornerWidget()->toolTip(), "Tool Window Tab Group Options");
    group->show();
    add("A");
    TTabBar* bar = group->tabBar();
    EXPECT_TRUE(bar->isWideSingleTab());
    EXPECT_NE(qobject_cast<TDockTabMenuButton*>(bar->tabButton(0, QTabBar::RightSide)), nullptr);
    EXPECT_TRUE(group->cornerWidget()->isHidden());
    EXPECT_FALSE(bar->isMovable());

    add("B");
    EXPECT_FALSE(bar->isWideSingleTab());
    EXPECT_EQ(bar->tabButton(0, QTabBar::RightSide), nullptr);
    EXPECT_FALSE(group->cornerWidget()->isHidden());
    EXPECT_TRUE(bar->isMovable());
    group.reset();
}

// With the single-tab option off, one tab hides the bar, and the group's
// hover hint shows 20 px from the left just above its top edge.
TEST_F(TabGroupTest, HiddenBarOffersTheHoverHint)
{
    TabOfIsolatedToolWindowsVisible() = false;
    makeGroup();
    add("A");
    EXPECT_TRUE(group->tabBar()->isHidden());
    std::unique_ptr<QWidget> hint(group->createPopupWidget(group->rect()));
    auto* button = qobject_cast<TFadeInMenuButton*>(hint.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->pos(), group->mapToGlobal(QPoint(20, -button->height())));

    add("B");
    EXPECT_FALSE(group->tabBar()->isHidden());
    EXPECT_EQ(group->createPopupWidget(group->rect()), nullptr);
}

TEST_F(TabGroupTest, MenuOfAHiddenBarNamesThePanel)
{
    TabOfIsolatedToolWindowsVisible() = false;
    QString firstEntry;
    TabGroupHooks().dockMenu = [](const QByteArray&, QWidget*, QWidget*) {
        auto* menu = new QMenu;
        menu->addAction(QStringLiteral("Float"));
        return menu;
    };
    TabGroupHooks().runMenu = [&](QMenu* menu, const QPoint&) {
        firstEntry = menu->actions().value(0)->text();
        EXPECT_TRUE(menu->actions().value(1)->isSeparator());
    };
    makeGroup();
    add("Markers");
    group->_PopupMenuForTab(0, QRect());
    EXPECT_EQ(firstEntry, "Markers");
}

TEST_F(TabGroupTest, TabWithoutPanelOpensNoMenu)
{
    int menus = 0;
    TabGroupHooks().dockMenu = [&](const QByteArray&, QWidget*, QWidget*) {
        ++menus;
        return new QMenu;
    };
    TabGroupHooks().runMenu = [](QMenu*, const QPoint&) {};
    makeGroup(true);
    group->tg_insertTabContent(kPlaceEnd, TContent("File", "take"), false); // pending: no panel
    ASSERT_EQ(group->tg_numTabs(), 1);
    EXPECT_TRUE(group->tg_isTabPending(0));
    TTabGroupContextMenuHandler::instance()->showTabMenu(group.get(), group->tabBar(), 0, QPoint(), nullptr);
    EXPECT_EQ(menus, 0);
}

// A lazy group makes a pending tab's content the first time it shows.
class TTabTestLazyGroup : public TTabGroup
{
public:
    TTabTestLazyGroup()
        : TTabGroup(nullptr, nullptr, true, "{files}")
    {
    }
    QWidget* createTabContent(int index) override
    {
        ++created;
        if (!makes)
            return nullptr;
        return new TTabTestPanel(QByteArray("made") + QByteArray::number(index));
    }
    int created = 0;
    bool makes = true;
};

TEST_F(TabGroupTest, LazyTabsMakeTheirContentWhenShown)
{
    TTabTestLazyGroup lazy;
    lazy.show();
    lazy.insertTab(-1, nullptr, QIcon(), "one", "one", TTabColor(), QString(), QVariant(qint64(11)), false);
    EXPECT_EQ(lazy.created, 1); // the first tab shows at once
    lazy.makes = false;
    lazy.insertTab(-1, nullptr, QIcon(), "two", "two", TTabColor(), QString(), QVariant(qint64(12)), false);
    QSignalSpy changes(&lazy, &TTabGroup::currentChanged);
    EXPECT_FALSE(lazy.showTabQuietly(1)); // nothing made: stays pending
    EXPECT_TRUE(lazy.tg_isTabPending(1));
    EXPECT_FALSE(lazy.tg_isTabPending(0));
    EXPECT_NE(lazy.tg_panelAt(0), nullptr);
    lazy.makes = true;
    EXPECT_TRUE(lazy.showTabQuietly(1));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(lazy.tg_isTabPending(1));

    APanel* first = lazy.tg_removeTabAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lazy.tg_numTabs(), 1);
    EXPECT_EQ(lazy.tabBar()->tabData(0), QVariant(qint64(12)));
    delete dynamic_cast<QWidget*>(first);
}

TEST_F(TabGroupTest, GroupDockFlagsIntersectItsPanels)
{
    makeGroup();
    EXPECT_EQ(group->dockFlags(), kDockGroupFlagMask);
    add("A", kPlaceEnd, 0x03);
    add("B", kPlaceEnd, 0x05);
    EXPECT_EQ(group->dockFlags(), 0x01);
}

TEST_F(TabGroupTest, DoubleClickFloatsWithCtrlOrMaximizes)
{
    int floated = 0;
    int maximized = 0;
    TabGroupHooks().floatPanel = [&](APanel*) { ++floated; };
    TabGroupHooks().toggleMaximized = [&](TTabGroup*) { ++maximized; };
    makeGroup();
    add("A", kPlaceEnd, kDockMaximizable | kDockFloatable);
    add("B", kPlaceEnd, kDockMaximizable | kDockFloatable);
    const QPoint tab = group->tabBar()->tabRect(0).center();
    QTest::mouseDClick(group->tabBar(), Qt::LeftButton, Qt::NoModifier, tab);
    EXPECT_EQ(maximized, 1);
    EXPECT_EQ(floated, 0);
    QTest::mouseDClick(group->tabBar(), Qt::LeftButton, Qt::ControlModifier, tab);
    EXPECT_EQ(maximized, 1);
    EXPECT_EQ(floated, 1);
    QTest::mouseClick(group->tabBar(), Qt::LeftButton, Qt::NoModifier, tab);
}

} // namespace
