#include "lib.qtx/source/docking/edge_tab_bar.h"

#include "lib.qtx/source/docking/fake_panel_data.h"
#include "lib.qtx/source/style/tab_menu_drawing.h"
#include "tests/lib.qtx/source/docking/dock_site_test_support.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <optional>

namespace {

// A left bar with two auto-hidden panels.
class EdgeTabBarTest : public ::testing::Test, public TDockSiteTestBase
{
protected:
    void SetUp() override
    {
        first = panel("First");
        second = panel("Second");
        site->autoHidePanel(first, -1, 0, false);
        site->autoHidePanel(second, -1, 0, false);
        bar = site->edgeBar(0);
        settle();
    }

    // The pointer moves over the bar (mouse tracking, no button).
    void moveTo(const QPoint& position)
    {
        QCursor::setPos(bar->mapToGlobal(position));
        QMouseEvent move(QEvent::MouseMove, position, bar->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }

    QPoint centerOf(int tab) const { return bar->tabRect(tab).center(); }

    TSiteTestPanel* first = nullptr;
    TSiteTestPanel* second = nullptr;
    TEdgeTabBar* bar = nullptr;
};

TEST(EdgeTabBar, EachEdgeHasItsShapeAndSizePolicy)
{
    const struct
    {
        int edge;
        QSizePolicy::Policy horizontal;
        QSizePolicy::Policy vertical;
        QTabBar::Shape shape;
    } cases[] = {
        {0, QSizePolicy::Maximum, QSizePolicy::Expanding, QTabBar::RoundedWest},
        {1, QSizePolicy::Maximum, QSizePolicy::Expanding, QTabBar::RoundedEast},
        {2, QSizePolicy::Expanding, QSizePolicy::Maximum, QTabBar::RoundedNorth},
        {3, QSizePolicy::Expanding, QSizePolicy::Maximum, QTabBar::RoundedSouth},
    };
    for (const auto& c : cases) {
        TEdgeTabBar bar(nullptr, nullptr, c.edge);
        EXPECT_EQ(bar.sizePolicy().horizontalPolicy(), c.horizontal) << c.edge;
        EXPECT_EQ(bar.sizePolicy().verticalPolicy(), c.vertical) << c.edge;
        EXPECT_EQ(bar.shape(), c.shape) << c.edge;
        EXPECT_EQ(bar.property("edge").toInt(), c.edge);
        EXPECT_TRUE(bar.isHidden());
        EXPECT_FALSE(bar.expanding());
        EXPECT_FALSE(bar.drawBase());
        EXPECT_EQ(bar.iconSize(), QSize(12, 12));
        EXPECT_TRUE(bar.hasMouseTracking());
        EXPECT_TRUE(bar.autoFillBackground());
        EXPECT_TRUE(bar.hoverTimer().isSingleShot());
        EXPECT_EQ(bar.hoverTimer().interval(), 500);
        EXPECT_EQ(bar.PanelFrameAt(0), nullptr);
    }
}

TEST_F(EdgeTabBarTest, TabsAreFoundByPanelId)
{
    EXPECT_EQ(bar->IndexOfPanel("First"), 0);
    EXPECT_EQ(bar->IndexOfPanel("Second"), 1);
    EXPECT_EQ(bar->IndexOfPanel("Third"), -1);
    EXPECT_EQ(bar->PanelFrameAt(1), frameOf(second));
    EXPECT_EQ(bar->PanelFrameAt(-1), nullptr);
    EXPECT_EQ(bar->PanelFrameAt(2), nullptr);

    bar->SetPanelTabEnabled(second, false);
    EXPECT_TRUE(bar->isTabEnabled(0));
    EXPECT_FALSE(bar->isTabEnabled(1));
    bar->SetPanelTabEnabled(second, true);
    EXPECT_TRUE(bar->isTabEnabled(1));
}

TEST_F(EdgeTabBarTest, RestingOnATabSlidesItsPanelOut)
{
    moveTo(centerOf(0));
    EXPECT_TRUE(bar->hoverTimer().isActive());
    EXPECT_EQ(bar->hoveredTab(), 0);
    EXPECT_TRUE(frameOf(first)->isHidden());
    EXPECT_TRUE(PumpUntil([&] { return frameOf(first)->isVisible(); }));
    EXPECT_EQ(site->slidOutPanel(), first);
    EXPECT_EQ(bar->hoveredTab(), -1);
}

TEST_F(EdgeTabBarTest, MovingAwayBeforeTheDelayShowsNothing)
{
    moveTo(centerOf(0));
    ASSERT_TRUE(bar->hoverTimer().isActive());
    // Onto the other tab: the delay starts again for that tab.
    moveTo(centerOf(1));
    EXPECT_TRUE(bar->hoverTimer().isActive());
    EXPECT_EQ(bar->hoveredTab(), 1);
    EXPECT_GT(bar->hoverTimer().remainingTime(), 400);

    // Off the tabs: no time-out is left to fire.
    moveTo(QPoint(bar->width() / 2, bar->height() - 2));
    ASSERT_EQ(bar->tabAt(QPoint(bar->width() / 2, bar->height() - 2)), -1);
    EXPECT_FALSE(bar->hoverTimer().isActive());

    // The pointer left the tab when the time ran out.
    moveTo(centerOf(0));
    QCursor::setPos(bar->mapToGlobal(centerOf(1)));
    bar->_OnTime();
    EXPECT_TRUE(frameOf(first)->isHidden());
    EXPECT_TRUE(frameOf(second)->isHidden());
}

TEST_F(EdgeTabBarTest, NoSlideWhileAMenuIsOpen)
{
    QMenu menu(window.get());
    menu.addAction(QStringLiteral("Entry"));
    menu.popup(window->mapToGlobal(QPoint(300, 300)));
    ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));

    moveTo(centerOf(0));
    bar->_OnTime();
    EXPECT_TRUE(frameOf(first)->isHidden());
    menu.close();
}

TEST_F(EdgeTabBarTest, ClicksToggleThePanelButNotWhileItSlides)
{
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centerOf(1));
    EXPECT_TRUE(frameOf(second)->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centerOf(1));
    EXPECT_TRUE(frameOf(second)->isHidden());

    animate = true;
    bar->_TabClicked(1);
    ASSERT_TRUE(IsSlidingIn(frameOf(second)));
    bar->_TabClicked(1);
    EXPECT_TRUE(IsSlidingIn(frameOf(second)));
    EXPECT_EQ(site->slidOutPanel(), second);
}

TEST_F(EdgeTabBarTest, ADisabledPanelOpensNeitherOnHoverNorOnClick)
{
    first->setEnabled(false);
    moveTo(centerOf(0));
    bar->_OnTime();
    EXPECT_TRUE(frameOf(first)->isHidden());
    bar->_TabClicked(0);
    EXPECT_TRUE(frameOf(first)->isHidden());
    EXPECT_EQ(site->slidOutPanel(), nullptr);
}

TEST_F(EdgeTabBarTest, DraggingALeftTabShowsThePreviewOneBarWidthFurtherLeft)
{
    std::optional<TFakePanelData> started;
    APanel* dragged = nullptr;
    bool shownAtStart = false;
    PanelFrameHooks().startPanelDrag = [&](APanel* panel, const TFakePanelData& data) {
        dragged = panel;
        started = data;
        shownAtStart = frameOf(panel)->isVisible();
    };

    bar->_DragStart(bar, centerOf(1));
    ASSERT_TRUE(started.has_value());
    TPanelFrame* frame = frameOf(second);
    EXPECT_EQ(dragged, second);
    EXPECT_TRUE(shownAtStart);
    EXPECT_TRUE(frame->isHidden());
    EXPECT_EQ(started->startPoint, bar->mapToGlobal(centerOf(1)));
    EXPECT_EQ(started->sourceWidget.data(), frame);
    EXPECT_TRUE(started->distanceThreshold);
    EXPECT_FALSE(started->preview.isNull());
    EXPECT_EQ(started->offset, frame->mapToGlobal(QPoint(0, 0)) - started->startPoint - QPoint(bar->width(), 0));

    started.reset();
    bar->_DragStart(bar, QPoint(bar->width() / 2, bar->height() - 2));
    EXPECT_FALSE(started.has_value());
}

TEST_F(EdgeTabBarTest, TabsOfOpenPanelsPaintAsActive)
{
    site->slidePanel("Second", true, false);
    (void)bar->grab();
    EXPECT_EQ(bar->openPanelPositions(), QSet<int>{bar->tabRect(1).top()});
    const auto& selected = TabMenuDrawingHooks().edgeTabSelected;
    ASSERT_TRUE(selected);
    EXPECT_TRUE(selected(bar, bar->tabRect(1)));
    EXPECT_FALSE(selected(bar, bar->tabRect(0)));

    site->hideSlidOutPanel(false);
    (void)bar->grab();
    EXPECT_TRUE(bar->openPanelPositions().isEmpty());
}

} // namespace
