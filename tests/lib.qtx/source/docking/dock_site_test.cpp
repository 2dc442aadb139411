#include "lib.qtx/source/docking/dock_site.h"

#include "lib.qtx/source/docking/dock_site_layout.h"
#include "tests/lib.qtx/source/docking/dock_site_test_support.h"

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStyle>

namespace {

class DockSiteTest : public ::testing::Test, public TDockSiteTestBase
{
};

// Counts the key presses that reach it.
class TSiteKeyCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++presses;
        QWidget::keyPressEvent(event);
    }
};

TEST_F(DockSiteTest, EdgeBarsSurroundTheDockSpaceInTheGrid)
{
    auto* grid = qobject_cast<QGridLayout*>(site->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->spacing(), 0);
    const int frame = site->style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, site);
    EXPECT_EQ(site->frameWidth(), frame);
    EXPECT_EQ(grid->contentsMargins(), QMargins(frame, frame, frame, frame));
    EXPECT_EQ(site->dockSpace()->areaKey(), QByteArray("DockSpace:Main"));

    const struct
    {
        QWidget* widget;
        int row, column, columnSpan;
    } cells[] = {
        {site->edgeBar(2), 0, 0, 3},
        {site->edgeBar(0), 1, 0, 1},
        {site->dockSpace(), 1, 1, 1},
        {site->edgeBar(1), 1, 2, 1},
        {site->edgeBar(3), 2, 0, 3},
    };
    for (const auto& cell : cells) {
        ASSERT_NE(cell.widget, nullptr);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(cell.widget), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, cell.row);
        EXPECT_EQ(column, cell.column);
        EXPECT_EQ(columnSpan, cell.columnSpan);
    }
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(site->edgeBar(side)->edge(), side);
        EXPECT_TRUE(site->edgeBar(side)->isHidden());
    }

    TDockSite bare(nullptr, false, "Bare");
    EXPECT_EQ(bare.frameWidth(), 0);
    EXPECT_EQ(bare.layout()->contentsMargins(), QMargins());
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(bare.edgeBar(side), nullptr);
}

TEST_F(DockSiteTest, AutoHidingPutsATabOnTheEdgeAndTheFrameOverTheSpace)
{
    TSiteTestPanel* markers = panel("Markers");
    site->autoHidePanel(markers, 5, 0, false);

    TEdgeTabBar* bar = site->edgeBar(0);
    ASSERT_EQ(bar->count(), 1);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->tabText(0), QStringLiteral("Markers"));
    EXPECT_EQ(bar->tabData(0).toByteArray(), QByteArray("Markers"));
    EXPECT_EQ(bar->richLabels.value(QStringLiteral("Markers")), QStringLiteral("About Markers"));
    EXPECT_EQ(markers->mode, 5);
    EXPECT_EQ(markers->edgeSide(), 0);
    EXPECT_EQ(site->autoHiddenPanel("Markers"), markers);
    EXPECT_EQ(site->edgeBarOf(markers), bar);
    EXPECT_EQ(site->edgeSideOf(markers), 0);

    TPanelFrame* frame = frameOf(markers);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), site->dockSpace());
    EXPECT_FALSE(frame->isWindow());
    EXPECT_TRUE(frame->isHidden());
    EXPECT_EQ(site->autoHiddenFrame("Markers"), frame);

    // contentMode -1 keeps the mode.
    TSiteTestPanel* meter = panel("Meter");
    meter->mode = 7;
    site->autoHidePanel(meter, -1, 0, false);
    EXPECT_EQ(meter->mode, 7);
    EXPECT_EQ(bar->count(), 2);
}

TEST_F(DockSiteTest, SiteWithoutEdgeBarsIgnoresAutoHiding)
{
    TDockSite bare(window.get(), false, "Bare");
    TSiteTestPanel* markers = panel("Markers");
    bare.autoHidePanel(markers, -1, 1, false);
    EXPECT_EQ(bare.autoHiddenPanel("Markers"), nullptr);
    EXPECT_EQ(frameOf(markers), nullptr);
    EXPECT_EQ(markers->edgeSide(), 4);
    EXPECT_EQ(bare.removeFromEdge(markers, 1), -1);
}

TEST_F(DockSiteTest, RemovingTheLastTabOfAnEdgeHidesItsBar)
{
    TSiteTestPanel* a = panel("A");
    TSiteTestPanel* b = panel("B");
    site->autoHidePanel(a, -1, 3, false);
    site->autoHidePanel(b, -1, 3, false);
    TEdgeTabBar* bar = site->edgeBar(3);

    EXPECT_EQ(site->removeFromEdge(a, 0), 3);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->IndexOfPanel("A"), -1);
    EXPECT_EQ(site->autoHiddenPanel("A"), nullptr);
    EXPECT_EQ(site->removeFromEdge(a, 0), -1);

    QPointer<TPanelFrame> frame = frameOf(b);
    ASSERT_TRUE(frame);
    site->slidePanel("B", true, false);
    EXPECT_EQ(site->removeFromEdge(b, 1), 3);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(site->slidOutPanel(), nullptr);
    // Mode 1 frees the frame but not the panel.
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(b->parentWidget(), nullptr);
}

TEST_F(DockSiteTest, SlidingShowsOnePanelAtATime)
{
    TSiteTestPanel* left = panel("Left");
    TSiteTestPanel* bottom = panel("Bottom");
    site->autoHidePanel(left, -1, 0, false);
    site->autoHidePanel(bottom, -1, 3, false);

    EXPECT_EQ(site->slidePanel("Left", true, false), left);
    EXPECT_TRUE(frameOf(left)->isVisible());
    EXPECT_EQ(frameOf(left)->pos(), QPoint(0, 0));
    EXPECT_EQ(site->slidOutPanel(), left);

    EXPECT_EQ(site->slidePanel("Bottom", true, false), bottom);
    EXPECT_TRUE(frameOf(left)->isHidden());
    TPanelFrame* bottomFrame = frameOf(bottom);
    EXPECT_TRUE(bottomFrame->isVisible());
    EXPECT_EQ(bottomFrame->pos(), site->slidePosition(3, bottomFrame->size()));
    EXPECT_EQ(site->slidOutPanel(), bottom);

    site->hideSlidOutPanel(false);
    EXPECT_TRUE(bottomFrame->isHidden());
    EXPECT_EQ(site->slidOutPanel(), nullptr);

    EXPECT_EQ(site->slidePanel("Unknown", true, false), nullptr);
    // A disabled panel is refused and stays in.
    left->setEnabled(false);
    EXPECT_EQ(site->slidePanel("Left", true, false), nullptr);
    EXPECT_TRUE(frameOf(left)->isHidden());
}

TEST_F(DockSiteTest, SlidePositionsAreTheEdgesOfTheDockSpace)
{
    const QRect area = site->dockSpace()->rect();
    const QSize size(100, 60);
    const struct
    {
        int side;
        QPoint expected;
    } cases[] = {
        {0, QPoint(0, 0)},
        {1, QPoint(area.right() - 100, 0)},
        {2, QPoint(0, 0)},
        {3, QPoint(0, area.bottom() - 60)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(site->slidePosition(c.side, size), c.expected) << c.side;
}

TEST_F(DockSiteTest, EscapeSlidesThePanelInAndIsConsumed)
{
    TDockSiteEventFilter filter;
    qApp->installEventFilter(&filter);
    auto* focused = new TSiteKeyCounter(window.get());
    focused->setFocusPolicy(Qt::StrongFocus);
    focused->show();
    focused->setFocus();
    TSiteTestPanel* markers = panel("Markers");
    site->autoHidePanel(markers, -1, 1, false);
    site->slidePanel("Markers", true, false);

    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_TRUE(frameOf(markers)->isHidden());
    EXPECT_EQ(focused->presses, 0);

    // Nothing out: Escape goes on to the widget.
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_EQ(focused->presses, 1);
    qApp->removeEventFilter(&filter);
}

TEST_F(DockSiteTest, ClicksElsewhereSlideInOnlyWhenTheSettingIsOn)
{
    auto* elsewhere = new QWidget(window.get());
    elsewhere->show();
    TSiteTestPanel* markers = panel("Markers");
    site->autoHidePanel(markers, -1, 0, false);
    site->slidePanel("Markers", true, false);

    TDockSite::onMousePress(elsewhere, elsewhere->mapToGlobal(QPoint(1, 1)));
    EXPECT_TRUE(frameOf(markers)->isVisible());

    slideInElsewhere = true;
    // Inside the slid-out frame, or on an enabled edge tab, it stays out.
    TDockSite::onMousePress(markers, markers->mapToGlobal(QPoint(1, 1)));
    EXPECT_TRUE(frameOf(markers)->isVisible());
    TEdgeTabBar* bar = site->edgeBar(0);
    TDockSite::onMousePress(bar, bar->mapToGlobal(bar->tabRect(0).center()));
    EXPECT_TRUE(frameOf(markers)->isVisible());

    TDockSite::onMousePress(elsewhere, elsewhere->mapToGlobal(QPoint(1, 1)));
    EXPECT_TRUE(frameOf(markers)->isHidden());
    EXPECT_EQ(site->slidOutPanel(), nullptr);
}

TEST_F(DockSiteTest, FocusMovingOutOfTheSlidOutPanelSlidesItIn)
{
    auto* inside = new QWidget;
    inside->setFocusPolicy(Qt::StrongFocus);
    TSiteTestPanel* markers = panel("Markers");
    inside->setParent(markers);
    auto* elsewhere = new QWidget(window.get());
    elsewhere->setFocusPolicy(Qt::StrongFocus);
    elsewhere->show();
    site->autoHidePanel(markers, -1, 0, false);
    site->slidePanel("Markers", true, false);
    slideInElsewhere = true;

    site->_FocusChanged(nullptr, inside);
    EXPECT_TRUE(frameOf(markers)->isVisible());
    site->_FocusChanged(inside, elsewhere);
    EXPECT_TRUE(frameOf(markers)->isHidden());
}

TEST_F(DockSiteTest, WindowsOpenedFromInsideTheSlidOutPanelKeepItOut)
{
    TSiteTestPanel* markers = panel("Markers");
    site->autoHidePanel(markers, -1, 0, false);
    site->slidePanel("Markers", true, false);
    slideInElsewhere = true;

    QWidget tip(markers, Qt::ToolTip);
    TDockSite::onWindowShown(&tip);
    EXPECT_TRUE(frameOf(markers)->isVisible());
    QWidget fromPanel(markers, Qt::Dialog);
    TDockSite::onWindowShown(&fromPanel);
    EXPECT_TRUE(frameOf(markers)->isVisible());
    TDockSite::onWindowShown(markers); // not a window
    EXPECT_TRUE(frameOf(markers)->isVisible());

    QWidget fromWorkspace(window.get(), Qt::Dialog);
    TDockSite::onWindowShown(&fromWorkspace);
    EXPECT_TRUE(frameOf(markers)->isHidden());
}

TEST_F(DockSiteTest, AcceptsDockablesByTheirTags)
{
    site->acceptTags({"Wave", "Common", "Meter", "Common"}, true);
    site->acceptTag("Center", false);
    EXPECT_EQ(site->acceptedTags(), (QList<QByteArray>{"Center", "Common", "Meter", "Wave"}));
    EXPECT_EQ(site->controlWindowTags(), (QList<QByteArray>{"Common", "Meter", "Wave"}));

    TSiteTestPanel* tool = panel("Tool", "Common");
    TSiteTestPanel* file = panel("File", "File");
    TDockTestGroup empty("{empty}", QByteArray(), nullptr);
    TDockTestGroup ofFiles("{files}", QByteArray(), nullptr);
    ofFiles.tg_insertTabContent(kPlaceEnd, TContent("File", "a.wav"), false);
    ofFiles.tg_insertTabContent(kPlaceEnd, TContent("Common", "b"), false);
    TDockTestGroup ofTools("{tools}", QByteArray(), nullptr);
    ofTools.tg_insertTabContent(kPlaceEnd, TContent("Meter", "Level"), false);

    EXPECT_TRUE(site->accepts(tool));
    EXPECT_FALSE(site->accepts(file));
    EXPECT_FALSE(site->accepts(&ofFiles)); // by its first tab
    EXPECT_TRUE(site->accepts(&ofTools));
    EXPECT_FALSE(site->accepts(&empty));
    site->dockSpace()->setAcceptsEmptyGroups(true);
    EXPECT_TRUE(site->accepts(&empty));
    EXPECT_FALSE(site->accepts(nullptr));
}

TEST_F(DockSiteTest, ControlWindowsWithOneGroupOfTabsKeepOnlyATopMargin)
{
    const int frame = site->frameWidth();
    auto* grid = site->layout();
    TSiteTestPanel* a = panel("A");
    TSiteTestPanel* b = panel("B");
    site->dockSpace()->dock(a, TDockLocation(site->dockSpace(), kDockIntoGroup, -1));
    ATabGroup* group = a->hostGroup();
    ASSERT_NE(group, nullptr);
    site->dockSpace()->dock(b, TDockLocation(group, TDockPlace(group->areaKey(), kPlaceEnd)));

    kinds.insert(window.get(), kDockSiteControlWindow);
    site->updateMargins();
    EXPECT_EQ(grid->contentsMargins(), QMargins(0, 2, 0, 0));

    kinds.insert(window.get(), kDockSiteWorkspace);
    site->updateMargins();
    EXPECT_EQ(grid->contentsMargins(), QMargins(frame, frame, frame, frame));

    // Not inside a workspace: nothing changes.
    kinds.insert(window.get(), kDockSiteOtherWidget);
    grid->setContentsMargins(1, 1, 1, 1);
    site->updateMargins();
    EXPECT_EQ(grid->contentsMargins(), QMargins(1, 1, 1, 1));
}

TEST_F(DockSiteTest, LayoutsCaptureAndApplyTheAutoHiddenPanels)
{
    TSiteTestPanel* docked = panel("Docked");
    site->dockSpace()->dock(docked, TDockLocation(site->dockSpace(), kDockIntoGroup, -1));
    TSiteTestPanel* markers = panel("Markers");
    markers->state = "zoom=3";
    site->autoHidePanel(markers, -1, 2, false);
    markers->setGeometry(5, 6, 150, 90);

    TDockSiteLayout layout;
    site->captureLayout(layout);
    site->captureLayout(layout); // a second capture does not add entries
    ASSERT_EQ(layout.autoHidden.size(), 1);
    EXPECT_EQ(layout.autoHidden[0].content, TContent(markers->contentId(), "zoom=3"));
    EXPECT_EQ(layout.autoHidden[0].side, 2);
    EXPECT_EQ(layout.autoHidden[0].geometry, markers->frameGeometry());
    ASSERT_EQ(layout.dockSpace.contents.size(), 1);
    EXPECT_EQ(layout.dockSpace.contents[0].id.key, QByteArray("Docked"));

    // The panel factory gives the panels of a second window.
    QWidget other;
    TDockSite restored(&other, true, "Other");
    TSiteTestPanel* newMarkers = panel("Markers");
    panel("Docked");
    restored.applyLayout(layout, false, false);
    EXPECT_EQ(restored.autoHiddenPanel("Markers"), newMarkers);
    EXPECT_EQ(newMarkers->state, QByteArray("zoom=3"));
    EXPECT_EQ(newMarkers->edgeSide(), 2);
    EXPECT_EQ(restored.edgeBar(2)->count(), 1);
    EXPECT_NE(restored.dockSpace()->findPanel("Docked"), nullptr);
    TDockSiteLayout again;
    restored.captureLayout(again);
    EXPECT_EQ(again.autoHidden.size(), 1);
    EXPECT_EQ(again.dockSpace, layout.dockSpace);
}

TEST_F(DockSiteTest, EntriesWithoutAPanelOrAnEdgeBuildNothing)
{
    TDockSiteLayout layout;
    layout.dockSpace.type = TDockLayoutNode::kTabGroupLeaf;
    TAutoHideEntry unknown;
    unknown.content = TContent("Common", "NoSuchPanel");
    layout.autoHidden.append(unknown);
    TAutoHideEntry known;
    known.content = TContent("Common", "Markers");
    known.side = 1;
    layout.autoHidden.append(known);

    TSiteTestPanel* markers = panel("Markers");
    TDockSite bare(window.get(), false, "Bare");
    bare.applyLayout(layout, false, false);
    EXPECT_TRUE(bare.autoHiddenPanels().isEmpty());
    EXPECT_EQ(markers->parentWidget(), nullptr);

    site->applyLayout(layout, false, false);
    EXPECT_EQ(site->autoHiddenPanels().size(), 1);
    EXPECT_EQ(site->autoHiddenPanel("Markers"), markers);
}

TEST_F(DockSiteTest, RevealMakesTheDockedPanelsTabCurrent)
{
    TSiteTestPanel* a = panel("A");
    TSiteTestPanel* b = panel("B");
    site->dockSpace()->dock(a, TDockLocation(site->dockSpace(), kDockIntoGroup, -1));
    ATabGroup* group = a->hostGroup();
    site->dockSpace()->dock(b, TDockLocation(group, TDockPlace(group->areaKey(), kPlaceEnd)));
    group->tg_setCurrentIndex(group->tg_indexOfPanel(b));

    EXPECT_EQ(site->revealPanel("A", true), a);
    EXPECT_EQ(group->tg_currentIndex(), group->tg_indexOfPanel(a));
    EXPECT_EQ(site->revealPanel("Missing", false), nullptr);
}

TEST_F(DockSiteTest, APanelDestroyedWhileAutoHiddenLeavesTheSite)
{
    TSiteTestPanel* markers = panel("Markers");
    site->autoHidePanel(markers, -1, 1, false);
    site->slidePanel("Markers", true, false);
    delete markers;
    EXPECT_EQ(site->autoHiddenPanel("Markers"), nullptr);
    EXPECT_EQ(site->slidOutPanel(), nullptr);
    EXPECT_EQ(site->edgeBar(1)->count(), 0);
    EXPECT_TRUE(site->edgeBar(1)->isHidden());
    site->hideSlidOutPanel(true);
}

TEST_F(DockSiteTest, MovingToAnEdgeGoesThroughTheSite)
{
    TSiteTestPanel* markers = panel("Markers");
    TDockSpace* space = site->dockSpace();
    space->dock(markers, TDockLocation(space, kDockIntoGroup, -1));
    MoveDockable(space, markers, TDockLocation(space, 1), 1, true);
    EXPECT_EQ(site->autoHiddenPanel("Markers"), markers);
    EXPECT_EQ(site->edgeSideOf(markers), 1);
    EXPECT_EQ(space->findPanel("Markers"), nullptr);
}

} // namespace

namespace {

TEST_F(DockSiteTest, AnotherProjectMovesTheFileAreasOfTheOldOne)
{
    QHash<ATabGroup*, TFileItemId> projects;
    DockSpaceHooks().isFileItemArea = [&](ATabGroup* group) { return projects.contains(group); };
    DockSiteHooks().projectItemOfArea = [&](ATabGroup* group) { return projects.value(group); };
    DockSiteHooks().setProjectItemOfArea = [&](ATabGroup* group, TFileItemId project) { projects[group] = project; };
    TSiteTestPanel* a = panel("A");
    TSiteTestPanel* b = panel("B");
    TSiteTestPanel* c = panel("C");
    TDockSpace* space = site->dockSpace();
    space->dock(a, TDockLocation(space, kDockIntoGroup, -1));
    space->dock(b, TDockLocation(a->hostGroup(), kDockRight, -1));
    space->dock(c, TDockLocation(b->hostGroup(), kDockBottom, -1));
    ASSERT_EQ(space->tabGroups().size(), 3);
    projects.insert(a->hostGroup(), TFileItemId());
    projects.insert(b->hostGroup(), TFileItemId(9));

    site->setActiveProjectItem(TFileItemId(5));
    EXPECT_EQ(site->activeProjectItem(), TFileItemId(5));
    EXPECT_EQ(projects.value(a->hostGroup()), TFileItemId(5));
    EXPECT_EQ(projects.value(b->hostGroup()), TFileItemId(9));
    EXPECT_FALSE(projects.contains(c->hostGroup()));

    site->setActiveProjectItem(TFileItemId(9));
    EXPECT_EQ(projects.value(a->hostGroup()), TFileItemId(9));
    EXPECT_EQ(projects.value(b->hostGroup()), TFileItemId(9));
}

} // namespace
