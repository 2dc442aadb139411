#include "lib.qtx/source/docking/window_mouse_mover.h"

#include "lib.qtx/source/application/input_state.h"
#include "lib.qtx/source/widgets/mouse_input.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(WindowMouseMover, OffsetFollowsThePixelRatio)
{
    struct TCase
    {
        QPoint press;
        double current;
        double atGrab;
        QPoint offset;
    } const cases[] = {
        {{10, 20}, 1.0, 1.0, {10, 20}},
        {{10, 20}, 1.0, 2.0, {20, 40}},  // onto a lower ratio: scaled by the grab's
        {{10, 20}, 2.0, 1.0, {5, 10}},   // onto a higher ratio: divided by the current
        {{10, 20}, 1.5, 1.0, {7, 13}},
        {{-3, 5}, 2.0, 1.0, {-2, 3}},    // halves away from zero
        {{-5, 5}, 1.0, 1.5, {-8, 8}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TWindowMouseMover::moveOffset(c.press, c.current, c.atGrab), c.offset) << c.current << " " << c.atGrab;
}

// A frameless window with a caption strip as its handle.
class WindowMouseMoverDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        window->setGeometry(100, 100, 200, 120);
        handle = new QWidget(window.get());
        handle->setGeometry(0, 0, 200, 20);
        mover = new TWindowMouseMover(window.get(), window.get(), false);
        handle->installEventFilter(mover);
        window->show();
    }

    bool send(QEvent::Type type, const QPoint& local, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(local), QPointF(local + globalOffset), button, buttons, Qt::NoModifier);
        return mover->eventFilter(handle, &event);
    }

    std::unique_ptr<QWidget> window;
    QWidget* handle = nullptr;
    TWindowMouseMover* mover = nullptr;
    QPoint globalOffset{100, 100};
};

TEST_F(WindowMouseMoverDrag, GrabPointStaysUnderThePointer)
{
    const int distance = QApplication::startDragDistance();
    EXPECT_TRUE(send(QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton, Qt::LeftButton));
    EXPECT_TRUE(mover->hasGrab());
    EXPECT_FALSE(mover->isGrabbing());
    // Within the start distance nothing happens yet.
    EXPECT_FALSE(send(QEvent::MouseMove, {10 + distance, 5}, Qt::NoButton, Qt::LeftButton));
    EXPECT_FALSE(mover->isGrabbing());
    // Past it the handle grabs the mouse; the window has not moved yet.
    EXPECT_TRUE(send(QEvent::MouseMove, {10 + distance + 1, 5}, Qt::NoButton, Qt::LeftButton));
    EXPECT_TRUE(mover->isGrabbing());
    EXPECT_EQ(QWidget::mouseGrabber(), handle);
    EXPECT_EQ(window->pos(), QPoint(100, 100));
    // Then the window follows so that (10, 5) stays under the pointer.
    EXPECT_TRUE(send(QEvent::MouseMove, {60, 85}, Qt::NoButton, Qt::LeftButton));
    EXPECT_EQ(window->pos(), QPoint(100 + 60 - 10, 100 + 85 - 5));
    EXPECT_TRUE(send(QEvent::MouseButtonRelease, {60, 85}, Qt::LeftButton, Qt::NoButton));
    EXPECT_FALSE(mover->hasGrab());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Moves after the release are the handle's own again.
    EXPECT_FALSE(send(QEvent::MouseMove, {90, 90}, Qt::NoButton, Qt::NoButton));
    EXPECT_EQ(window->pos(), QPoint(150, 180));
}

TEST_F(WindowMouseMoverDrag, PendingGrabIsKeptUntilTheRelease)
{
    EXPECT_TRUE(send(QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton, Qt::LeftButton));
    // A second press does not replace the pending grab.
    EXPECT_TRUE(send(QEvent::MouseButtonPress, {150, 5}, Qt::LeftButton, Qt::LeftButton));
    // A right-button release leaves it too.
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, {150, 5}, Qt::RightButton, Qt::LeftButton));
    EXPECT_TRUE(mover->hasGrab());
    send(QEvent::MouseMove, {40, 5}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, {50, 45}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->pos(), QPoint(100 + 50 - 10, 100 + 45 - 5));
    send(QEvent::MouseButtonRelease, {50, 45}, Qt::LeftButton, Qt::NoButton);

    // A right press starts nothing; a press outside the handle neither.
    EXPECT_TRUE(send(QEvent::MouseButtonPress, {10, 5}, Qt::RightButton, Qt::RightButton));
    EXPECT_FALSE(mover->hasGrab());
    EXPECT_TRUE(send(QEvent::MouseButtonPress, {10, 50}, Qt::LeftButton, Qt::LeftButton));
    EXPECT_FALSE(mover->hasGrab());
}

TEST_F(WindowMouseMoverDrag, NonClientGrabEndsAtTheNextNonClientMove)
{
    EXPECT_TRUE(send(QEvent::NonClientAreaMouseButtonPress, {10, 5}, Qt::LeftButton, Qt::LeftButton));
    EXPECT_TRUE(mover->isGrabbing());
    EXPECT_EQ(QWidget::mouseGrabber(), handle);
    // The system moves the window: ordinary moves are not ours.
    EXPECT_FALSE(send(QEvent::MouseMove, {60, 60}, Qt::NoButton, Qt::LeftButton));
    EXPECT_EQ(window->pos(), QPoint(100, 100));
    EXPECT_TRUE(send(QEvent::NonClientAreaMouseButtonRelease, {60, 60}, Qt::LeftButton, Qt::NoButton));
    EXPECT_TRUE(mover->hasGrab());
    EXPECT_TRUE(send(QEvent::NonClientAreaMouseMove, {60, 60}, Qt::NoButton, Qt::NoButton));
    EXPECT_FALSE(mover->hasGrab());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// ---- The drag observer attached by its owner

class TObserverOwner : public QObject
{
    Q_OBJECT

public:
    std::vector<std::pair<QWidget*, QPoint>> starts;

private slots:
    void _CaptionDrag(QWidget* widget, const QPoint& position) { starts.emplace_back(widget, position); }
};

class DragObserverOwner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        caption.resize(200, 30);
        caption.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&caption));
    }
    void TearDown() override
    {
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(&caption, Qt::LeftButton, {}, QPoint(1, 1));
        SetLastPressedObject(nullptr);
    }

    QWidget caption;
    TObserverOwner owner;
};

TEST_F(DragObserverOwner, SignalReachesTheOwnersSlotQueued)
{
    TDragObserver observer;
    observer.observe(&caption, &owner, "_CaptionDrag(QWidget*, const QPoint&)");
    EXPECT_EQ(observer.watchedWidget(), &caption);
    const int distance = QApplication::startDragDistance();
    QTest::mousePress(&caption, Qt::LeftButton, {}, QPoint(20, 10));
    SetLastPressedObject(&caption);
    QTest::mouseMove(&caption, QPoint(20 + distance + 2, 10));
    EXPECT_TRUE(owner.starts.empty()); // queued: after the event
    ASSERT_TRUE(PumpUntil([&] { return !owner.starts.empty(); }, 2s));
    EXPECT_EQ(owner.starts.front().first, &caption);
    EXPECT_EQ(owner.starts.front().second, QPoint(20, 10));
    // Once per press.
    QTest::mouseMove(&caption, QPoint(20 + distance + 20, 10));
    PumpFor(50ms);
    EXPECT_EQ(owner.starts.size(), 1u);
}

TEST_F(DragObserverOwner, CancelledPressSignalsNothing)
{
    TDragObserver observer;
    observer.observe(&caption, &owner, "_CaptionDrag(QWidget*,QPoint)");
    QTest::mousePress(&caption, Qt::LeftButton, {}, QPoint(20, 10));
    SetLastPressedObject(&caption);
    EXPECT_TRUE(observer.isTimerRunning());
    observer.cancel();
    EXPECT_FALSE(observer.isTimerRunning());
    QTest::mouseMove(&caption, QPoint(120, 20));
    PumpFor(600ms);
    EXPECT_TRUE(owner.starts.empty());
}

} // namespace

#include "window_mouse_mover_test.moc"
