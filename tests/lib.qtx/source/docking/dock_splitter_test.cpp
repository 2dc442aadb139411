#include "lib.qtx/source/docking/dock_splitter.h"

#include "lib.qtx/source/docking/dock_location.h"
#include "tests/lib.qtx/source/docking/dock_test_areas.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>

#include <memory>

namespace {

// A shown horizontal dock splitter with three children: two tab groups
// around a plain widget.
class DockSplitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        splitter = std::make_unique<TDockSplitter>(Qt::Horizontal, nullptr, "split");
        first = new TDockTestGroup("first", {}, nullptr);
        plain = new QWidget;
        last = new TDockTestGroup("last", {}, nullptr);
        splitter->insertArea(-1, first);
        splitter->addWidget(plain);
        splitter->insertArea(-1, last);
        splitter->resize(300, 100);
        splitter->show();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TDockSplitter> splitter;
    TDockTestGroup* first = nullptr;
    QWidget* plain = nullptr;
    TDockTestGroup* last = nullptr;
};

TEST_F(DockSplitterTest, ChildrenAnswerAsAreasAndDockablesOrNotAtAll)
{
    EXPECT_EQ(splitter->count(), 3);
    EXPECT_EQ(splitter->orientation(), 1);
    EXPECT_EQ(splitter->areaKey(), QByteArray("split"));
    EXPECT_EQ(splitter->areaWidget(), splitter.get());
    EXPECT_EQ(splitter->areaAt(0), first);
    EXPECT_EQ(splitter->areaAt(1), nullptr);
    EXPECT_EQ(splitter->dockableAt(2), static_cast<ADockable*>(last));
    EXPECT_EQ(splitter->areaAt(3), nullptr);
    EXPECT_EQ(splitter->areaAt(-1), nullptr);
    EXPECT_EQ(first->parentSplitter(), splitter.get());
    EXPECT_EQ(splitter->qt_metacast("ASplitter"), static_cast<ASplitter*>(splitter.get()));
    EXPECT_STREQ(splitter->metaObject()->className(), "TDockSplitter");
    EXPECT_FALSE(splitter->childrenCollapsible());
}

TEST_F(DockSplitterTest, TheVisibleIndexSkipsChildrenHiddenOnPurpose)
{
    TDockTestGroup stranger("stranger", {}, nullptr);
    plain->hide();
    struct TCase
    {
        const char* name;
        ADockArea* area;
        bool physical;
        int expected;
    };
    const TCase cases[] = {
        {"physical", last, true, 2},
        {"after a hidden child", last, false, 1},
        {"first", first, false, 0},
        {"not a child, physical", &stranger, true, -1},
        {"not a child: the counted children minus one", &stranger, false, 1},
        {"null", nullptr, true, -1},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(splitter->indexOfArea(test.area, test.physical), test.expected);
    }

    // A hidden dock area counts as the nearest counted child before it.
    first->hide();
    EXPECT_EQ(splitter->indexOfArea(first, false), -1);
    TDockSplitter empty(Qt::Vertical, nullptr, "empty");
    EXPECT_EQ(empty.indexOfArea(first, false), -1);
    EXPECT_EQ(empty.orientation(), 2);
}

TEST_F(DockSplitterTest, SizesOfTheWrongLengthAreIgnored)
{
    splitter->setSizes({100, 50, 140});
    const QList<int> sizes = splitter->sizes();
    splitter->setSizes({10, 280});
    EXPECT_EQ(splitter->sizes(), sizes);
    splitter->insertArea(0, nullptr);
    EXPECT_EQ(splitter->count(), 3);
}

TEST_F(DockSplitterTest, DraggingAHandleNeverCollapsesAChild)
{
    splitter->setSizes({100, 50, 140});
    QCoreApplication::processEvents();
    first->setMinimumWidth(30);
    // Drag the first handle far past the left edge.
    QSplitterHandle* handle = splitter->handle(1);
    const auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        const QPointF global = handle->mapToGlobal(QPointF(local));
        QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    };
    const QPoint middle = handle->rect().center();
    send(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    send(QEvent::MouseMove, middle - QPoint(500, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, middle - QPoint(500, 0), Qt::NoButton);
    EXPECT_EQ(splitter->sizes().at(0), 30);
}

TEST_F(DockSplitterTest, TheMinimumGrowsByASimulatedInsertion)
{
    const QSize before = splitter->minimumSizeHint();
    TDockTestPanel dropped("Dropped", QSize(70, 500));
    struct TCase
    {
        int position;
        bool transposed;
        QSize expected;
    };
    const TCase cases[] = {
        {kDockLeft, false, QSize(before.width() + 70, std::max(before.height(), 500))},
        {kDockBottom, false, QSize(std::max(before.width(), 70), before.height() + 500)},
        {kDockBottom, true, QSize(std::max(before.width(), 500), before.height() + 70)},
        {kDockIntoGroup, false, before.expandedTo(QSize(70, 500))},
    };
    for (const TCase& test : cases) {
        splitter->setPending(&dropped, test.position, test.transposed);
        EXPECT_EQ(splitter->minimumSizeHint(), test.expected) << test.position << test.transposed;
    }
    splitter->setPending(nullptr, -1, false);
    EXPECT_EQ(splitter->minimumSizeHint(), before);
}

TEST(DockSplitterFactoryTest, MakesDockSplittersThatBelongToTheirParent)
{
    QWidget parent;
    TDockSplitterFactory factory;
    ASplitter* made = factory.createSplitter(Qt::Vertical, &parent, "made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->areaWidget()->parentWidget(), &parent);
    EXPECT_EQ(made->orientation(), 2);
    EXPECT_EQ(made->areaKey(), QByteArray("made"));
}

} // namespace
