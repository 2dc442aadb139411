#include "lib.qtx/source/dialogs/widget_resize_handler.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A frameless top-level window at a known place, with its handler.
class WidgetResizeHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->setGeometry(100, 100, 200, 150);
        window->setMinimumSize(80, 60);
        handler = new TWidgetResizeHandler(window.get());
        window->show();
    }

    // Sends a mouse event at a point given in window coordinates.
    static bool sendMouse(QWidget* receiver, QEvent::Type type, QPoint globalPoint, Qt::MouseButton button,
                          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF local = receiver->mapFromGlobal(globalPoint);
        QMouseEvent event(type, local, QPointF(globalPoint), button, buttons, modifiers);
        QApplication::sendEvent(receiver, &event);
        return event.isAccepted();
    }
    QPoint global(int x, int y) const { return window->mapToGlobal(QPoint(x, y)); }

    void drag(QWidget* receiver, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        sendMouse(receiver, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        sendMouse(receiver, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
        sendMouse(receiver, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }

    std::unique_ptr<QWidget> window;
    TWidgetResizeHandler* handler = nullptr;
};

TEST_F(WidgetResizeHandlerTest, HoverShowsTheCursorOfTheBorderUnderThePointer)
{
    ASSERT_EQ(handler->range(), 4);
    EXPECT_TRUE(window->property("_cm_KeyModMouseMove").toBool());
    EXPECT_TRUE(window->hasMouseTracking());
    struct TCase
    {
        QPoint point;
        int mode;
        Qt::CursorShape cursor;
    };
    const TCase cases[] = {
        {{3, 75}, TWidgetResizeHandler::kLeft, Qt::SizeHorCursor},
        {{3, 3}, TWidgetResizeHandler::kTopLeft, Qt::SizeFDiagCursor},
        {{197, 147}, TWidgetResizeHandler::kBottomRight, Qt::SizeFDiagCursor},
        {{3, 147}, TWidgetResizeHandler::kBottomLeft, Qt::SizeBDiagCursor},
        {{197, 2}, TWidgetResizeHandler::kTopRight, Qt::SizeBDiagCursor},
        {{100, 4}, TWidgetResizeHandler::kTop, Qt::SizeVerCursor},
        {{100, 146}, TWidgetResizeHandler::kBottom, Qt::SizeVerCursor},
        {{196, 75}, TWidgetResizeHandler::kRight, Qt::SizeHorCursor},
        // Hovering moves nothing, so the centre shows the plain arrow.
        {{100, 75}, TWidgetResizeHandler::kCenter, Qt::ArrowCursor},
    };
    for (const TCase& c : cases) {
        sendMouse(window.get(), QEvent::MouseMove, global(c.point.x(), c.point.y()), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(handler->mode(), c.mode) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(window->cursor().shape(), c.cursor) << c.point.x() << "," << c.point.y();
    }
}

TEST_F(WidgetResizeHandlerTest, CtrlMakesTheBorderAMoveHandle)
{
    const QRect before = window->geometry();
    sendMouse(window.get(), QEvent::MouseButtonPress, global(2, 75), Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier);
    EXPECT_EQ(handler->mode(), TWidgetResizeHandler::kCenter);
    EXPECT_EQ(window->cursor().shape(), Qt::OpenHandCursor);
    const QPoint to = global(2, 75) + QPoint(30, 20);
    sendMouse(window.get(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    sendMouse(window.get(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(window->geometry(), before.translated(30, 20));
}

TEST_F(WidgetResizeHandlerTest, LeftEdgeStopsAtTheSmartMinimumAndKeepsTheRightEdge)
{
    const int right = window->geometry().right();
    drag(window.get(), global(2, 75), global(2, 75) + QPoint(50, 0));
    EXPECT_EQ(window->width(), 150);
    EXPECT_EQ(window->geometry().right(), right);

    drag(window.get(), global(2, 75), global(2, 75) + QPoint(500, 0));
    EXPECT_EQ(window->width(), 80);
    EXPECT_EQ(window->geometry().right(), right);

    drag(window.get(), global(78, 148), global(78, 148) + QPoint(40, 30));
    EXPECT_EQ(window->size(), QSize(120, 180));
}

TEST_F(WidgetResizeHandlerTest, PressOnADeafChildDoesNotMoveTheWindow)
{
    auto* deaf = new QWidget(window.get());
    deaf->setGeometry(50, 50, 40, 40);
    deaf->setProperty("_cm_DeafToDragWindow", true);
    deaf->show();
    const QRect before = window->geometry();
    // The child leaves the press unhandled, so it reaches the window.
    drag(window.get(), global(60, 60), global(60, 60) + QPoint(25, 25));
    EXPECT_EQ(window->geometry(), before);

    drag(window.get(), global(20, 20), global(20, 20) + QPoint(25, 25));
    EXPECT_EQ(window->geometry(), before.translated(25, 25));
}

TEST_F(WidgetResizeHandlerTest, ChildStopsAtItsParentsSizeUnderSizeProtection)
{
    QWidget parent;
    parent.resize(300, 200);
    auto* child = new QWidget(&parent);
    child->setGeometry(10, 10, 50, 40);
    child->setMinimumSize(20, 20);
    auto* childHandler = new TWidgetResizeHandler(child);
    parent.show();
    ASSERT_TRUE(childHandler->hasSizeProtection());

    const QPoint corner = child->mapToGlobal(QPoint(48, 38));
    drag(child, corner, parent.mapToGlobal(QPoint(900, 900)));
    EXPECT_EQ(child->geometry().bottomRight(), QPoint(300 + 1, 200 + 1));

    // Moving works inside the parent's frame as well.
    child->setGeometry(10, 10, 50, 40);
    drag(child, child->mapToGlobal(QPoint(20, 20)), child->mapToGlobal(QPoint(40, 30)));
    EXPECT_EQ(child->pos(), QPoint(30, 20));
}

TEST_F(WidgetResizeHandlerTest, OtherButtonsAndInactiveHandlersPassEverything)
{
    EXPECT_FALSE(sendMouse(window.get(), QEvent::MouseButtonPress, global(100, 75), Qt::RightButton,
                           Qt::RightButton));
    handler->setMovingEnabled(false);
    handler->setResizingActive(false);
    const QRect before = window->geometry();
    drag(window.get(), global(2, 75), global(2, 75) + QPoint(30, 0));
    EXPECT_EQ(window->geometry(), before);
}

} // namespace
