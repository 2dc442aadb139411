// One mouse move through a view's TMouseObserver while a gesture runs,
// beside the same move reaching the view's bare mouseMoveEvent.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/widgets/mouse_action.h"
#include "lib.qtx/source/widgets/mouse_observer.h"

#include <benchmark/benchmark.h>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

class TCountingAction : public TMouseAction
{
public:
    explicit TCountingAction(const QPoint& press)
        : TMouseAction(press, 0)
    {
        setFollowCursor(false);
    }
    void onMove() override { ++moves; }
    int moves = 0;
};

class TBenchView : public QWidget
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() == EvMouseActionChance::eventType()) {
            auto* chance = static_cast<EvMouseActionChance*>(event);
            chance->action = new TCountingAction(chance->position);
            return true;
        }
        return QWidget::event(event);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override { benchmark::DoNotOptimize(event->position()); }
};

QMouseEvent MoveEvent(int x)
{
    return QMouseEvent(QEvent::MouseMove, QPointF(x, 50), QPointF(x, 50), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
}

void BM_ObserverMouseMove(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_widgets");
    SetPhysicalInputQuery([] { return Qt::KeyboardModifiers(); }, [] { return Qt::MouseButtons(Qt::LeftButton); });
    TBenchView view;
    view.resize(400, 100);
    TMouseObserver observer(&view);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 50), QPointF(10, 50), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    int x = 11;
    for (auto _ : state) {
        QMouseEvent move = MoveEvent(x);
        QCoreApplication::sendEvent(&view, &move);
        x = x >= 390 ? 11 : x + 1;
    }
    observer.FinishMouseAction(TMouseObserver::kEndGestureNow);
    SetPhysicalInputQuery(nullptr, nullptr);
}
BENCHMARK(BM_ObserverMouseMove);

// Baseline: the same event delivered to a view without observer.
void BM_BareMouseMoveEvent(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_widgets");
    TBenchView view;
    view.resize(400, 100);
    int x = 11;
    for (auto _ : state) {
        QMouseEvent move = MoveEvent(x);
        QCoreApplication::sendEvent(&view, &move);
        x = x >= 390 ? 11 : x + 1;
    }
}
BENCHMARK(BM_BareMouseMoveEvent);

} // namespace
