// The collapsible splitter: a double click on a handle collapses a pane and
// restores it, stale saved sizes share the neighbour by stretch factors, the
// collapse directions, and handles that only move for their own press.

#include "lib.qtx/source/docking/collapsible_splitter.h"

#include "lib.qtx/source/application/input_state.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

#include <memory>

namespace {

constexpr int kCollapsibleSplitterHandleWidth = 6;

// A shown splitter with collapsible handles and panes of 400 pixels in all.
class CollapsibleSplitterTest : public ::testing::Test
{
protected:
    void make(int panes, Qt::Orientation orientation = Qt::Horizontal)
    {
        splitter = std::make_unique<TSplitter>();
        splitter->setOrientation(orientation);
        splitter->setHandleKind(TSplitter::kCollapsibleHandles);
        splitter->setHandleWidth(kCollapsibleSplitterHandleWidth);
        for (int i = 0; i < panes; ++i)
            splitter->addWidget(new QWidget);
        const int length = 400 + (panes - 1) * kCollapsibleSplitterHandleWidth;
        splitter->resize(orientation == Qt::Horizontal ? QSize(length, 80) : QSize(80, length));
        splitter->show();
        QCoreApplication::processEvents();
    }

    void doubleClick(int handle)
    {
        QTest::mouseDClick(splitter->handle(handle), Qt::LeftButton, {}, QPoint(2, 2));
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TSplitter> splitter;
};

TEST_F(CollapsibleSplitterTest, HandlesOfKindOneToggleAndOthersArePlain)
{
    make(2);
    EXPECT_NE(qobject_cast<TSplitterHandle*>(splitter->handle(1)), nullptr);
    EXPECT_TRUE(splitter->handle(1)->testAttribute(Qt::WA_Hover));

    QSplitter plain;
    auto* kindZero = new TSplitter(&plain);
    kindZero->addWidget(new QWidget);
    kindZero->addWidget(new QWidget);
    EXPECT_EQ(kindZero->handleKind(), 0);
    EXPECT_EQ(qobject_cast<TSplitterHandle*>(kindZero->handle(1)), nullptr);
}

TEST_F(CollapsibleSplitterTest, DoubleClickCollapsesThenRestoresTheSavedSizes)
{
    const struct
    {
        const char* name;
        Qt::Orientation orientation;
        bool firstCollapsible;
        int collapsedPane;
    } cases[] = {
        {"horizontal, first pane", Qt::Horizontal, true, 0},
        {"horizontal, first pane fixed", Qt::Horizontal, false, 1},
        {"vertical, first pane", Qt::Vertical, true, 0},
        {"vertical, first pane fixed", Qt::Vertical, false, 1},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        make(2, step.orientation);
        splitter->setCollapsible(0, step.firstCollapsible);
        splitter->setSizes({150, 250});
        const QList<int> before = splitter->sizes();
        ASSERT_EQ(before, (QList<int>{150, 250}));

        doubleClick(1);
        const QList<int> collapsed = splitter->sizes();
        EXPECT_EQ(collapsed.value(step.collapsedPane), 0);
        EXPECT_EQ(collapsed.value(1 - step.collapsedPane), 400);
        EXPECT_EQ(splitter->savedSizes(), before);

        doubleClick(1);
        EXPECT_EQ(splitter->sizes(), before);
    }
}

TEST_F(CollapsibleSplitterTest, StaleSavedSizesShareTheNeighbourByStretch)
{
    const struct
    {
        const char* name;
        QList<int> collapsed;
        int firstStretch;
        int secondStretch;
        QList<int> restored;
    } cases[] = {
        // No stretch factors: the restored pane gets 33/133 of its neighbour.
        {"second collapsed", {400, 0}, 0, 0, {301, 99}},
        {"first collapsed", {0, 400}, 0, 0, {99, 301}},
        {"second collapsed, one factor", {400, 0}, 2, 0, {301, 99}},
        {"second collapsed, stretch 1:3", {400, 0}, 1, 3, {100, 300}},
        {"first collapsed, stretch 1:3", {0, 400}, 1, 3, {100, 300}},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        make(2);
        splitter->setStretchFactor(0, step.firstStretch);
        splitter->setStretchFactor(1, step.secondStretch);
        splitter->setSizes(step.collapsed);
        ASSERT_EQ(splitter->sizes(), step.collapsed);
        doubleClick(1);
        EXPECT_EQ(splitter->sizes(), step.restored);
    }
}

TEST_F(CollapsibleSplitterTest, SavedSizesOfAnotherPaneCountAreNotRestored)
{
    make(2);
    splitter->setSizes({200, 200});
    doubleClick(1);
    ASSERT_EQ(splitter->sizes(), (QList<int>{0, 400}));
    ASSERT_EQ(splitter->savedSizes().size(), 2);

    // A pane added since the collapse: the two saved sizes no longer fit.
    splitter->addWidget(new QWidget);
    splitter->setSizes({0, 400, 0});
    QCoreApplication::processEvents();
    ASSERT_EQ(splitter->sizes().value(1), 400 - kCollapsibleSplitterHandleWidth);
    doubleClick(1);
    const int neighbour = 400 - kCollapsibleSplitterHandleWidth;
    EXPECT_EQ(splitter->sizes().value(0), 33 * neighbour / 133);
    EXPECT_EQ(splitter->sizes().value(1), neighbour - 33 * neighbour / 133);
}

TEST_F(CollapsibleSplitterTest, ToggleIgnoredWithOnePaneOrNoCollapsibleNeighbour)
{
    make(1);
    // Handle 0 exists but is never shown; a toggle through it changes nothing.
    splitter->_ToggleCollapsing(splitter->handle(0));
    EXPECT_EQ(splitter->sizes(), (QList<int>{400}));

    make(3);
    splitter->setSizes({100, 150, 150});
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    doubleClick(1);
    EXPECT_EQ(splitter->sizes(), (QList<int>{100, 150, 150}));
    EXPECT_TRUE(splitter->savedSizes().isEmpty());

    // A handle of another splitter is not ours.
    TSplitter other;
    other.setHandleKind(TSplitter::kCollapsibleHandles);
    other.addWidget(new QWidget);
    other.addWidget(new QWidget);
    splitter->_ToggleCollapsing(other.handle(1));
    EXPECT_EQ(splitter->sizes(), (QList<int>{100, 150, 150}));
}

TEST_F(CollapsibleSplitterTest, CollapseDirectionsMoveTheHandleTheTableNames)
{
    const struct
    {
        const char* name;
        Qt::Orientation orientation;
        int pane;
        int direction;
        QList<int> expected;
    } cases[] = {
        // The handle pushes the collapsible panes on its way as well.
        {"right, middle pane", Qt::Horizontal, 1, kCollapseToRight, {400, 0, 0}},
        {"right, first pane goes left", Qt::Horizontal, 0, kCollapseToRight, {0, 200, 200}},
        {"left, middle pane", Qt::Horizontal, 1, kCollapseToLeft, {0, 0, 400}},
        {"left, last pane goes right", Qt::Horizontal, 2, kCollapseToLeft, {100, 300, 0}},
        {"down, middle pane", Qt::Vertical, 1, kCollapseDown, {400, 0, 0}},
        {"down, first pane goes up", Qt::Vertical, 0, kCollapseDown, {0, 200, 200}},
        {"up, middle pane", Qt::Vertical, 1, kCollapseUp, {0, 0, 400}},
        {"up, last pane goes down", Qt::Vertical, 2, kCollapseUp, {100, 300, 0}},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        make(3, step.orientation);
        splitter->setSizes({100, 100, 200});
        ASSERT_EQ(splitter->sizes(), (QList<int>{100, 100, 200}));
        CollapseSplitterWidget(splitter.get(), step.pane, step.direction);
        EXPECT_EQ(splitter->sizes(), step.expected);
    }
}

TEST_F(CollapsibleSplitterTest, CollapseLeavesFixedPanesAndLoneSplittersAlone)
{
    make(3);
    splitter->setSizes({100, 100, 200});
    splitter->setCollapsible(1, false);
    CollapseSplitterWidget(splitter.get(), 1, kCollapseToRight);
    EXPECT_EQ(splitter->sizes(), (QList<int>{100, 100, 200}));
    CollapseSplitterWidget(splitter.get(), 7, kCollapseToRight);
    EXPECT_EQ(splitter->sizes(), (QList<int>{100, 100, 200}));

    make(1);
    CollapseSplitterWidget(splitter.get(), 0, kCollapseToRight);
    EXPECT_EQ(splitter->sizes(), (QList<int>{400}));
}

TEST_F(CollapsibleSplitterTest, DraggingMovesTheHandleOnlyAfterItsOwnPress)
{
    make(2);
    splitter->setSizes({200, 200});
    QSplitterHandle* handle = splitter->handle(1);
    const auto drag = [&](QObject* pressedObject) {
        splitter->setSizes({200, 200});
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 2));
        SetLastPressedObject(pressedObject);
        QMouseEvent move(QEvent::MouseMove, QPointF(-48, 2), handle->mapToGlobal(QPointF(-48, 2)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(-48, 2));
        SetLastPressedObject(nullptr);
        return splitter->sizes();
    };

    QWidget elsewhere;
    EXPECT_EQ(drag(&elsewhere), (QList<int>{200, 200}));
    EXPECT_EQ(drag(handle), (QList<int>{150, 250}));
}

} // namespace
