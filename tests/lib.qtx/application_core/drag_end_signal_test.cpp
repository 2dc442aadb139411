// The end of every drag the docking engine starts reaches the application,
// whose listeners (tab bars spring-loading, the drag observer) stop then.

#include "app_test_support.h"

#include "lib.qtx/source/docking/drag_support.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtWidgets/QWidget>

namespace {

TEST(DragEndSignal, EveryDragThatEndsSignalsOnceAndForgetsItsSource)
{
    TGuiApplication* application = TheGuiApplication();
    ASSERT_NE(application, nullptr);
    int ends = 0;
    QWidget* sourceAtEnd = nullptr;
    const QMetaObject::Connection connection =
        QObject::connect(application, &TGuiApplication::signalEndDragging, [&] {
            ++ends;
            sourceAtEnd = DragSource();
        });

    QWidget source;
    source.resize(40, 20);
    {
        TDrag drag(TDragImage(&source), new QMimeData);
        EXPECT_EQ(DragSource(), &source);
        EXPECT_EQ(ends, 0);
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(sourceAtEnd, nullptr); // listeners see no drag running any more

    // A drag belongs to its source: a source that goes (a closed tab) ends
    // its drag, once.
    auto* doomed = new QWidget;
    new TDrag(TDragImage(doomed, QRect(0, 0, 10, 10), TDragImage::kKeepSize, 1.0), new QMimeData);
    EXPECT_EQ(DragSource(), doomed);
    delete doomed;
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(DragSource(), nullptr);
    QObject::disconnect(connection);
}

} // namespace
