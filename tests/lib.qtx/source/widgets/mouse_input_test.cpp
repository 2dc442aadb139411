#include "lib.qtx/source/widgets/mouse_input.h"

#include "lib.qtx/source/application/input_state.h"
#include "tests/lib.qtx/source/widgets/widget_test_support.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QCursor>
#include <QtWidgets/QTabBar>

#include <vector>

namespace {

using namespace std::chrono_literals;

int64_t gNow = 0;
int64_t FakeNow()
{
    return gNow;
}

TEST(WheelAccumulator, StepsFromDeltasTimesAndIntervals)
{
    struct TEvent
    {
        int64_t time;
        int delta;
        int steps;
        bool forward;
    };
    struct TCase
    {
        const char* name;
        int interval;
        int unit;
        std::vector<TEvent> events;
    };
    const TCase cases[] = {
        {"two thirds of a step round up", 0, 120, {{10000, 40, 0, false}, {10010, 40, 1, true}, {10020, 40, 0, false}}},
        {"half a step goes up", 0, 120, {{10000, 30, 0, false}, {10010, 30, 1, true}}},
        {"one large delta", 0, 120, {{10000, 360, 3, true}}},
        {"backwards", 0, 120, {{10000, -200, 2, false}}},
        {"pause of 2000 ms keeps", 0, 120, {{10000, 40, 0, false}, {12000, 40, 1, true}}},
        {"longer pause discards", 0, 120, {{10000, 40, 0, false}, {12001, 40, 0, false}}},
        {"long interval lengthens the pause", 1500, 120, {{10000, 40, 0, false}, {12400, 40, 1, true}}},
        {"reversal discards", 0, 120, {{10000, 50, 0, false}, {10010, -40, 0, false}, {10020, -40, 1, false}}},
        {"zero delta discards", 0, 120, {{10000, 50, 0, false}, {10010, 0, 0, false}, {10020, 40, 0, false}}},
        {"at most one step per interval", 250, 240,
         {{10000, 960, 1, true}, {10100, 960, 0, true}, {10200, 960, 0, true}, {10250, 960, 1, true},
          {10300, -960, 0, true}}},
        {"unit of 30", 0, 30, {{10000, 120, 4, true}, {10010, 14, 0, false}, {10020, 2, 1, true}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TWheelAccumulator accumulator(c.interval, &FakeNow);
        for (const TEvent& e : c.events) {
            gNow = e.time;
            bool forward = true; // a throttled step leaves it alone
            EXPECT_EQ(accumulator.step(e.delta, forward, c.unit), e.steps) << "at " << e.time;
            EXPECT_EQ(forward, e.forward) << "at " << e.time;
        }
    }
}

TEST(FindXButtonReceiver, NearestMarkedAncestorUpToTheWindow)
{
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* field = new QWidget(panel);
    auto* dialog = new QWidget(field, Qt::Window);
    auto* inDialog = new QWidget(dialog);
    EXPECT_EQ(FindXButtonReceiver(field), nullptr);
    window.setProperty("_cm_UseXMouseButton", true);
    EXPECT_EQ(FindXButtonReceiver(field), &window);
    panel->setProperty("_cm_UseXMouseButton", true);
    EXPECT_EQ(FindXButtonReceiver(field), panel);
    EXPECT_EQ(FindXButtonReceiver(panel), panel);
    // The walk stops at the first window.
    EXPECT_EQ(FindXButtonReceiver(inDialog), nullptr);
    EXPECT_EQ(FindXButtonReceiver(nullptr), nullptr);
}

// Receives the queued drag signal as the docking layer's widgets do.
class TDragTarget : public QWidget
{
    Q_OBJECT

public:
    std::vector<QPoint> starts;

private slots:
    void _DragStart(QWidget* widget, const QPoint& position)
    {
        EXPECT_EQ(widget, this);
        starts.push_back(position);
    }
};

class DragObserver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        target = window.add(new TDragTarget);
        target->setMinimumSize(200, 80);
        ASSERT_TRUE(window.show());
    }
    void TearDown() override
    {
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(1, 1));
        SetLastPressedObject(nullptr);
    }

    TActiveWindow window;
    TDragTarget* target = nullptr;
};

TEST_F(DragObserver, HoldingStillSignalsOnceAndTheReleaseEndsThePress)
{
    TDragObserver observer(target);
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_TRUE(observer.isTimerRunning());
    ASSERT_TRUE(PumpUntil([&] { return !target->starts.empty(); }, 3s));
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_EQ(target->starts.front(), QPoint(30, 20));
    EXPECT_TRUE(observer.isDragSignalled());
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(30, 20));
    PumpFor(600ms);
    EXPECT_EQ(target->starts.size(), 1u);
    EXPECT_FALSE(observer.isDragSignalled());
    EXPECT_FALSE(observer.isTimerRunning());
}

TEST_F(DragObserver, MovingPastTheStartDistanceSignalsOnlyForThePressedWidget)
{
    TDragObserver observer(target);
    const int distance = QApplication::startDragDistance();
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(30, 20));
    // The application's record names another widget: moves do nothing.
    SetLastPressedObject(window.other);
    QTest::mouseMove(target, QPoint(30 + distance + 5, 20));
    QCoreApplication::processEvents();
    EXPECT_TRUE(target->starts.empty());
    SetLastPressedObject(target);
    QTest::mouseMove(target, QPoint(30 + distance, 20)); // not past it
    QCoreApplication::processEvents();
    EXPECT_TRUE(target->starts.empty());
    QTest::mouseMove(target, QPoint(30 + distance, 21));
    QCoreApplication::processEvents();
    ASSERT_EQ(target->starts.size(), 1u);
    EXPECT_FALSE(observer.isTimerRunning());
}

TEST_F(DragObserver, DisabledObserverSignalsNothingUntilTheNextPress)
{
    TDragObserver observer(target);
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(30, 20));
    SetLastPressedObject(target);
    observer.stopAndDisable();
    QTest::mouseMove(target, QPoint(90, 40));
    PumpFor(600ms);
    EXPECT_TRUE(target->starts.empty());
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(90, 40));
    EXPECT_FALSE(observer.isDisabled());
}

TEST_F(DragObserver, TabBarReordersUntilThePointerLeavesItsBand)
{
    struct TCase
    {
        int tabs;
        Qt::KeyboardModifiers modifiers;
        bool movable;
    };
    const TCase cases[] = {
        {2, Qt::NoModifier, true},
        {2, Qt::ControlModifier, false}, // a chord press arms the timer instead
        {1, Qt::NoModifier, false},      // one tab is never movable
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.tabs);
        QWidget holder;
        auto* bar = new QTabBar(&holder);
        for (int i = 0; i < c.tabs; ++i)
            bar->addTab(QStringLiteral("Tab %1").arg(i));
        bar->move(0, 0);
        holder.resize(300, 200);
        holder.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
        TDragObserver observer(bar);
        const QPoint press = bar->tabRect(0).center();
        QTest::mousePress(bar, Qt::LeftButton, c.modifiers, press);
        EXPECT_EQ(bar->isMovable(), c.movable);
        EXPECT_EQ(observer.isTabMove(), c.movable);
        EXPECT_EQ(observer.isTimerRunning(), !c.movable);
        QTest::mouseRelease(bar, Qt::LeftButton, c.modifiers, press);
        EXPECT_FALSE(observer.isTabMove());
        bar->setMovable(false);
    }
}

TEST_F(DragObserver, LeavingTheTabBandTurnsTheReorderIntoATearOff)
{
    QWidget holder;
    auto* bar = new QTabBar(&holder);
    bar->addTab(QStringLiteral("One"));
    bar->addTab(QStringLiteral("Two"));
    holder.resize(300, 200);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    TDragObserver observer(bar);
    std::vector<QPoint> starts;
    QObject::connect(&observer, &TDragObserver::signalDragStart,
                     [&](QWidget*, const QPoint& position) { starts.push_back(position); });
    const QPoint press = bar->tabRect(0).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, press);
    SetLastPressedObject(bar);
    ASSERT_TRUE(observer.isTabMove());

    // Along the bar and within the band: still a reorder.
    const QPoint along = press + QPoint(10, 0);
    QCursor::setPos(bar->mapToGlobal(along));
    QTest::mouseMove(bar, along);
    EXPECT_TRUE(observer.isTabMove());
    EXPECT_TRUE(starts.empty());

    // Far below the bar: the tab drops back and the drag is pending.
    const QPoint away = press + QPoint(10, bar->height() + 150);
    QCursor::setPos(bar->mapToGlobal(away));
    QTest::mouseMove(bar, away);
    EXPECT_FALSE(observer.isTabMove());
    EXPECT_FALSE(bar->isMovable());
    EXPECT_EQ(LastPressedObject(), bar);
    EXPECT_TRUE(observer.isTimerRunning() || !starts.empty());
    ASSERT_TRUE(PumpUntil([&] { return !starts.empty(); }, 3s));
    EXPECT_EQ(starts.front(), press);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, away);
}

} // namespace

#include "mouse_input_test.moc"
