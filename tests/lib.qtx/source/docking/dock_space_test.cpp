#include "lib.qtx/source/docking/dock_space.h"

#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/dock_splitter.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "tests/lib.qtx/source/docking/dock_test_areas.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QScreen>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// A shown window whose only child is the dock space.
class DockSpaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        site = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(site.get());
        layout->setContentsMargins(0, 0, 0, 0);
        space = new TDockSpace(site.get(), "Main");
        layout->addWidget(space);
        site->resize(600, 400);
        site->show();
        settle();
    }

    void TearDown() override
    {
        site.reset();
        for (const QPointer<TDockTestPanel>& panel : made)
            delete panel.data();
    }

    TDockTestPanel* panel(const QByteArray& key, QSize minimum = QSize(40, 30),
                          int flags = kDockFitsWide | kDockFitsTall)
    {
        auto* result = new TDockTestPanel(key, minimum, flags);
        made.append(result);
        return result;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    static ATabGroup* groupOf(APanel* panel) { return panel->hostGroup(); }

    TDockTestHooks hooks;
    std::unique_ptr<QWidget> site;
    TDockSpace* space = nullptr;
    QList<QPointer<TDockTestPanel>> made;
};

TEST_F(DockSpaceTest, TheFirstPanelFillsTheCellAndLeftOfTheSpaceMakesAHorizontalRoot)
{
    EXPECT_EQ(space->areaKey(), QByteArray("DockSpace:Main"));
    TDockTestPanel* a = panel("A");
    space->dock(a, TDockLocation(space, kDockRight, -1));
    ASSERT_NE(groupOf(a), nullptr);
    EXPECT_EQ(space->topWidget(), groupOf(a)->areaWidget());
    EXPECT_EQ(space->rootSplitter(), nullptr);

    TDockTestPanel* b = panel("B");
    space->dock(b, TDockLocation(space, kDockLeft, -1));
    ASSERT_NE(space->horizontalRoot(), nullptr);
    EXPECT_EQ(space->verticalRoot(), nullptr);
    EXPECT_EQ(space->topWidget(), space->horizontalRoot()->areaWidget());
    EXPECT_EQ(space->horizontalRoot()->areaAt(0), groupOf(b));
    EXPECT_EQ(space->horizontalRoot()->areaAt(1), groupOf(a));
    EXPECT_EQ(space->tabGroups().size(), 2);
    EXPECT_EQ(space->panels().size(), 2);
    EXPECT_EQ(space->findPanel("B"), b);
    EXPECT_EQ(space->findArea(space->horizontalRoot()->areaKey()), space->horizontalRoot());
}

TEST_F(DockSpaceTest, DockingAtTheTopWrapsTheHorizontalRootInAVerticalOne)
{
    TDockTestPanel* a = panel("A");
    TDockTestPanel* b = panel("B");
    TDockTestPanel* c = panel("C");
    space->dock(a, TDockLocation(space, kDockRight, -1));
    space->dock(b, TDockLocation(space, kDockRight, -1));
    ASplitter* horizontal = space->horizontalRoot();
    ASSERT_NE(horizontal, nullptr);

    space->dock(c, TDockLocation(space, kDockTop, -1));
    ASSERT_NE(space->verticalRoot(), nullptr);
    EXPECT_EQ(space->horizontalRoot(), nullptr);
    EXPECT_EQ(space->verticalRoot()->areaAt(0), groupOf(c));
    EXPECT_EQ(space->verticalRoot()->areaAt(1), horizontal);
    EXPECT_EQ(horizontal->count(), 2);
}

TEST_F(DockSpaceTest, AsATabThePlaceCodeChoosesTheIndex)
{
    TDockTestPanel* a = panel("A");
    TDockTestPanel* b = panel("B");
    space->dock(a, TDockLocation(space, kDockRight, -1));
    ATabGroup* group = groupOf(a);
    space->dock(b, TDockLocation(group, TDockPlace(group->areaKey(), kPlaceStart)));
    EXPECT_EQ(groupOf(b), group);
    EXPECT_EQ(group->tg_panelAt(0), b);
    EXPECT_EQ(group->tg_currentIndex(), 0);
    EXPECT_EQ(space->tabGroups().size(), 1);
}

TEST_F(DockSpaceTest, UndockingTheLastPanelDeletesItsGroupAndCollapsesTheSplitter)
{
    TDockTestPanel* a = panel("A");
    TDockTestPanel* b = panel("B");
    space->dock(a, TDockLocation(space, kDockRight, -1));
    space->dock(b, TDockLocation(space, kDockRight, -1));
    QPointer<QWidget> groupB = groupOf(b)->areaWidget();
    QPointer<QWidget> root = space->horizontalRoot()->areaWidget();

    TPanelPlacementMemento stored;
    QByteArray storedKey;
    DockSpaceHooks().storePanelMemento = [&](const QByteArray& key, const TPanelPlacementMemento& memento) {
        storedKey = key;
        stored = memento;
    };
    const QList<QWidget*> out = space->undock(b, 1, false);
    EXPECT_EQ(out, QList<QWidget*>{b});
    EXPECT_EQ(b->hostGroup(), nullptr);
    EXPECT_TRUE(root.isNull());
    EXPECT_EQ(space->rootSplitter(), nullptr);
    EXPECT_EQ(space->topWidget(), groupOf(a)->areaWidget());
    EXPECT_EQ(space->tabGroups().size(), 1);
    EXPECT_EQ(space->panels(), QList<APanel*>{a});
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(groupB.isNull());

    EXPECT_EQ(storedKey, QByteArray("B"));
    EXPECT_EQ(stored.dockSpaceKey, QByteArray("DockSpace:Main"));
    EXPECT_EQ(stored.indexInSplitter, 1);

    // A panel in no group: nothing happens.
    EXPECT_TRUE(space->undock(b, 1, false).isEmpty());
}

TEST_F(DockSpaceTest, MovingBesideItsOnlyNeighbourKeepsOneSplitter)
{
    TDockTestPanel* a = panel("A");
    TDockTestPanel* b = panel("B");
    space->dock(a, TDockLocation(space, kDockRight, -1));
    space->dock(b, TDockLocation(space, kDockRight, -1));

    EXPECT_EQ(MoveDockable(space, b, TDockLocation(groupOf(a), kDockTop, -1), 1, false), space);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(space->verticalRoot(), nullptr);
    EXPECT_EQ(space->horizontalRoot(), nullptr);
    EXPECT_EQ(space->topWidget(), space->verticalRoot()->areaWidget());
    EXPECT_EQ(space->verticalRoot()->areaAt(0), groupOf(b));
    EXPECT_EQ(space->verticalRoot()->areaAt(1), groupOf(a));
    EXPECT_EQ(space->findChildren<QSplitter*>().size(), 1);
}

TEST_F(DockSpaceTest, TheCentreGetsTheStretch)
{
    auto* centreWidget = new QWidget;
    struct TCentre : ACenter
    {
        using ACenter::ACenter;
        QString contentText(int) const override { return {}; }
        QIcon contentIcon() const override { return {}; }
        int contentMode() const override { return 0; }
    } centre(centreWidget, "Centre", TContentId(QByteArray("Center"), "EditArea"));
    space->setCenter(&centre);
    EXPECT_EQ(space->center(), &centre);
    EXPECT_EQ(space->topWidget(), centreWidget);

    TDockTestPanel* a = panel("A");
    MoveDockable(nullptr, a, TDockLocation(space, kDockLeft, -1), 1, false);
    auto* root = qobject_cast<QSplitter*>(space->horizontalRoot()->areaWidget());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->widget(1), centreWidget);
    EXPECT_EQ(centreWidget->sizePolicy().horizontalStretch(), 10);
    EXPECT_EQ(groupOf(a)->areaWidget()->sizePolicy().horizontalStretch(), 1);

    space->undock(&centre, 1, false);
    EXPECT_EQ(space->center(), nullptr);
    delete centreWidget;
}

TEST_F(DockSpaceTest, ARestoreOfTheSameSizeGivesThePixelsAndOfAnotherSizeTheProportions)
{
    space->dock(panel("A"), TDockLocation(space, kDockRight, -1));
    space->dock(panel("B"), TDockLocation(space, kDockRight, -1));
    space->dock(panel("C"), TDockLocation(space, kDockBottom, -1));
    settle();
    ASplitter* horizontal = space->verticalRoot()->areaAt(0) ? dynamic_cast<ASplitter*>(space->verticalRoot()->areaAt(0))
                                                              : nullptr;
    ASSERT_NE(horizontal, nullptr);
    horizontal->setSizes({150, 445});
    space->verticalRoot()->setSizes({300, 95});
    settle();
    const QList<int> horizontalSizes = horizontal->sizes();
    const QList<int> verticalSizes = space->verticalRoot()->sizes();
    dynamic_cast<TDockTestPanel*>(space->findPanel("C"))->state = "seen";

    TDockLayoutNode captured;
    space->captureLayout(captured);
    EXPECT_EQ(captured.type, 2);
    ASSERT_EQ(captured.children.size(), 2);
    EXPECT_EQ(captured.children[0].type, 1);
    EXPECT_EQ(captured.children[1].contents, QList<TContent>{TContent(TContentId("Common", "C"), "seen")});

    const auto restore = [&] {
        hooks.panels = {{"A", panel("A")}, {"B", panel("B")}, {"C", panel("C")}};
        space->restoreLayout(captured, false, false);
        settle();
    };
    restore();
    TDockLayoutNode again;
    space->captureLayout(again);
    EXPECT_EQ(again, captured);
    EXPECT_EQ(space->tabGroups().size(), 3);
    EXPECT_EQ(dynamic_cast<TDockTestPanel*>(space->findPanel("C"))->state, QByteArray("seen"));
    auto* restoredHorizontal = dynamic_cast<ASplitter*>(space->verticalRoot()->areaAt(0));
    ASSERT_NE(restoredHorizontal, nullptr);
    EXPECT_EQ(restoredHorizontal->sizes(), horizontalSizes);
    EXPECT_EQ(space->verticalRoot()->sizes(), verticalSizes);

    site->resize(900, 400);
    settle();
    restore();
    restoredHorizontal = dynamic_cast<ASplitter*>(space->verticalRoot()->areaAt(0));
    const QList<int> wide = restoredHorizontal->sizes();
    ASSERT_EQ(wide.size(), 2);
    EXPECT_NEAR(double(wide[0]) / (wide[0] + wide[1]), 150.0 / 595.0, 0.01);
    EXPECT_GT(wide[0] + wide[1], 850);
}

TEST_F(DockSpaceTest, ARecordThatNamesOnePanelTwiceOrNothingBuildsNothingWrong)
{
    TDockLayoutNode empty;
    space->restoreLayout(empty, false, false);
    EXPECT_EQ(space->topWidget(), nullptr);
    EXPECT_TRUE(space->tabGroups().isEmpty());

    // The factory hands out the same panel for both leaves: placed once,
    // the second leaf becomes an empty group instead.
    TDockTestPanel* a = panel("A");
    hooks.panels = {{"A", a}};
    TDockLayoutNode node;
    node.type = 1;
    node.key = "root";
    TDockLayoutNode left;
    left.key = "left";
    left.contents = {TContent("Common", "A")};
    TDockLayoutNode right = left;
    right.key = "right";
    node.children = {left, right};
    space->restoreLayout(node, false, false);
    EXPECT_EQ(space->panels(), QList<APanel*>{a});
    ASSERT_EQ(space->tabGroups().size(), 2);
    EXPECT_EQ(space->tabGroups()[0]->tg_numTabs(), 1);
    EXPECT_EQ(space->tabGroups()[1]->tg_numTabs(), 0);

    // Unknown contents without a factory answer leave no area behind.
    TDockLayoutNode unknown;
    unknown.contents = {TContent("Common", "Nobody")};
    space->restoreLayout(unknown, false, false);
    ASSERT_EQ(space->tabGroups().size(), 1);
    EXPECT_EQ(space->tabGroups()[0]->tg_numTabs(), 0);
}

struct TDockShapeCase
{
    const char* name;
    QSize target;
    int flags;
    int position;
    bool fits;
};

TEST_F(DockSpaceTest, DropsThatDoNotSuitTheShapeAreRefused)
{
    const TDockShapeCase cases[] = {
        {"wide target, not wide-fitting, above", {220, 100}, kDockFitsTall, kDockTop, false},
        {"1.1 not exceeded, above", {110, 100}, kDockFitsTall, kDockTop, true},
        {"wide target, not wide-fitting, beside", {220, 100}, kDockFitsTall, kDockLeft, true},
        {"wide target, not wide-fitting, as a tab", {220, 100}, kDockFitsTall, kDockIntoGroup, false},
        {"tall target, not tall-fitting, beside", {100, 220}, kDockFitsWide, kDockRight, false},
        {"tall target, not tall-fitting, below", {100, 220}, kDockFitsWide, kDockBottom, true},
    };
    TDockTestPanel* host = panel("Host", QSize(10, 10));
    space->dock(host, TDockLocation(space, kDockRight, -1));
    for (const TDockShapeCase& test : cases) {
        SCOPED_TRACE(test.name);
        site->resize(test.target);
        settle();
        ASSERT_EQ(groupOf(host)->areaWidget()->size(), test.target);
        TDockTestPanel* dropped = panel("Dropped", QSize(10, 10), test.flags);
        EXPECT_EQ(space->canDock(test.position, dropped, groupOf(host), false), test.fits);
    }
}

TEST_F(DockSpaceTest, DropsThatWouldNotFitTheScreenAreRefused)
{
    // The room of the screen less the window frame; two groups stacked.
    const QSize room =
        site->screen()->availableGeometry().size() - (site->frameGeometry().size() - site->geometry().size());
    TDockTestPanel* a = panel("A");
    TDockTestPanel* b = panel("B");
    space->dock(a, TDockLocation(space, kDockRight, -1));
    space->dock(b, TDockLocation(space, kDockBottom, -1));
    settle();
    ATabGroup* target = groupOf(a);

    TDockTestPanel* wide = panel("Wide", QSize(room.width(), 20));
    EXPECT_FALSE(space->canDockBeside(wide, target));
    EXPECT_TRUE(space->canDockAboveOrBelow(wide, target));
    EXPECT_FALSE(space->canDock(kDockLeft, wide, space, false));

    // Too tall below, but it fits once transposed, when it may be.
    TDockTestPanel* tall = panel("Tall", QSize(20, room.height()));
    EXPECT_FALSE(space->canDockAboveOrBelow(tall, target));
    TDockTestPanel* turnable =
        panel("Turnable", QSize(20, room.height()), kDockFitsWide | kDockFitsTall | kDockTransposable);
    EXPECT_TRUE(space->canDockAboveOrBelow(turnable, target));

    // A tab that asks for no more than the group already has always fits.
    TDockTestPanel* huge = panel("Huge", room + QSize(100, 100));
    space->dock(huge, TDockLocation(target, TDockPlace(target->areaKey(), kPlaceEnd)));
    EXPECT_TRUE(space->canDockAsTab(panel("Small", QSize(10, 10)), target));
    EXPECT_FALSE(space->canDockAsTab(panel("Bigger", room + QSize(200, 200)), target));
    // Nothing is left simulated.
    EXPECT_EQ(target->pendingDockable(), nullptr);
    EXPECT_EQ(space->verticalRoot()->pendingDockable(), nullptr);
}

TEST_F(DockSpaceTest, PreferredOrientationFollowsFlagsAndShapes)
{
    TDockTestPanel* host = panel("Host");
    space->dock(host, TDockLocation(space, kDockRight, -1));
    site->resize(300, 100);
    settle();
    ATabGroup* group = groupOf(host);
    TDockTestPanel* free = panel("Free");
    EXPECT_EQ(space->preferredOrientation(TDockLocation(group, kDockLeft, -1), panel("W", {}, kDockFitsWide)), 0);
    EXPECT_EQ(space->preferredOrientation(TDockLocation(group, kDockLeft, -1), panel("T", {}, kDockFitsTall)), 1);
    EXPECT_EQ(space->preferredOrientation(TDockLocation(), free), 2);
    EXPECT_EQ(space->preferredOrientation(TDockLocation(group, TDockPlace(group->areaKey())), free), 0);
    EXPECT_EQ(space->preferredOrientation(TDockLocation(space, kDockLeft, -1), free), 1);
    EXPECT_EQ(space->preferredOrientation(TDockLocation(space, kDockTop, -1), free), 0);
    EXPECT_EQ(space->preferredOrientation(TDockLocation(group, kDockRight, -1), free), 1);
    EXPECT_EQ(space->preferredOrientation(TDockLocation(group, kDockBottom, -1), free), 0);
}

TEST_F(DockSpaceTest, TheActiveGroupIsMarkedOnItsWidgetAlone)
{
    TDockTestPanel* a = panel("A");
    TDockTestPanel* b = panel("B");
    space->dock(a, TDockLocation(space, kDockRight, -1));
    space->dock(b, TDockLocation(space, kDockRight, -1));
    EXPECT_EQ(space->activeTabGroup(), nullptr);
    EXPECT_EQ(space->activeOrFirstTabGroup(), groupOf(a));
    space->setActiveTabGroup(groupOf(b));
    space->setActiveTabGroup(groupOf(a));
    EXPECT_EQ(space->activeTabGroup(), groupOf(a));
    EXPECT_FALSE(groupOf(b)->areaWidget()->property("_cm_ActiveGroup").isValid());
}

TEST_F(DockSpaceTest, PendingContentsWaitAsTabsExceptInFileAreasUnlessAsked)
{
    DockSpaceHooks().createPanel = [](const TContent&, bool& pending) -> APanel* {
        pending = true;
        return nullptr;
    };
    bool fileArea = false;
    DockSpaceHooks().isFileItemArea = [&](ATabGroup*) { return fileArea; };
    TDockLayoutNode node;
    node.key = "files";
    node.contents = {TContent("File", "one.wav"), TContent("File", "two.wav")};
    node.currentIndex = 1;
    node.activeGroup = true;
    struct TCase
    {
        bool fileArea;
        bool pendingInFileAreas;
        int tabs;
    };
    for (const TCase test : {TCase{false, false, 2}, TCase{true, false, 0}, TCase{true, true, 2}}) {
        fileArea = test.fileArea;
        space->restoreLayout(node, test.pendingInFileAreas, true);
        ASSERT_EQ(space->tabGroups().size(), 1);
        ATabGroup* group = space->tabGroups().first();
        EXPECT_EQ(group->tg_numTabs(), test.tabs);
        EXPECT_EQ(group->areaKey(), QByteArray("files"));
        EXPECT_EQ(space->activeTabGroup(), group);
        if (test.tabs > 0) {
            EXPECT_TRUE(group->tg_isTabPending(0));
            EXPECT_EQ(group->tg_currentIndex(), 1);
        }
    }
}

TEST_F(DockSpaceTest, KeptSizesGiveTheNewAreaHalfOfItsNeighbour)
{
    space->setKeepSizes(true);
    space->dock(panel("A"), TDockLocation(space, kDockRight, -1));
    settle();
    space->dock(panel("B"), TDockLocation(space, kDockRight, -1));
    settle();
    const QList<int> sizes = space->horizontalRoot()->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_NEAR(sizes[0], sizes[1], 2);

    // Without, the new area gets a nominal size and the old one the rest.
    space->setKeepSizes(false);
    space->dock(panel("C"), TDockLocation(space, kDockRight, -1));
    settle();
    EXPECT_LT(space->horizontalRoot()->sizes().last(), sizes[1] / 2);
}

TEST_F(DockSpaceTest, FileItemsAreNumberedAreaAfterAreaAndTabAfterTab)
{
    EXPECT_FALSE(space->numberFileItems());
    TDockTestPanel* a = panel("A");
    TDockTestPanel* b = panel("B");
    space->dock(a, TDockLocation(space, kDockRight, -1));
    space->dock(b, TDockLocation(space, kDockRight, -1));
    TFileItem first(nullptr);
    TFileItem second(nullptr);
    TFileItem third(nullptr);
    QHash<ATabGroup*, QList<TFileItem*>> items{{groupOf(a), {&third}}, {groupOf(b), {&second, &first}}};
    DockSpaceHooks().isFileItemArea = [&](ATabGroup* group) { return items.contains(group); };
    DockSpaceHooks().fileItemsOfArea = [&](ATabGroup* group) { return items.value(group); };
    EXPECT_TRUE(space->numberFileItems());
    EXPECT_EQ(third.serial, 0);
    EXPECT_EQ(second.serial, 1);
    EXPECT_EQ(first.serial, 2);
}

} // namespace
