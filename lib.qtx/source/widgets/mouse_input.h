#pragma once

// Mouse input besides the mouse actions: wheel deltas of any resolution
// turned into whole steps, the widget that takes the two extra mouse
// buttons, and the watch that turns a press on a widget (a tab of a tab bar
// in particular) into a drag that tears it away. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

#include <cstdint>

class QWidget;

// A plain value member of its owner. Deltas pile up until they make at
// least half a step unit; a pause, a change of direction or a zero delta
// starts afresh.
class TWheelAccumulator
{
public:
    // Milliseconds on the process clock; tests put in their own.
    using TClock = int64_t (*)();

    // A minimum interval of 0 reports every step; otherwise at most one
    // step per interval.
    explicit TWheelAccumulator(int minimumInterval, TClock clock = nullptr);

    // The whole steps the delta completes (0 or more); forward tells their
    // direction and is left alone while a throttled step waits.
    int step(int delta, bool& forward, int unit);

    double accumulated() const { return m_accumulated; }

private:
    double m_accumulated = 0;
    int64_t m_lastEventTime = 0;
    int64_t m_lastStepTime = 0;
    int m_minimumInterval = 0;
    TClock m_clock = nullptr;
};

// The widget or its first ancestor (up to and including its window) with
// the hint "_cm_UseXMouseButton"; null when none has it.
QWidget* FindXButtonReceiver(QWidget* widget);

// Watches one widget's mouse events and signals a drag when the left button
// is held still for 500 ms or moved past the start-drag distance. On a tab
// bar with at least two tabs a press first reorders tabs; leaving the band
// around the bar drops the tab back and turns the gesture into a tear-off.
// Never consumes an event.
class TDragObserver : public QObject
{
    Q_OBJECT

public:
    // With a widget: watches it and delivers signalDragStart, queued, to its
    // slot "_DragStart(QWidget*,QPoint)" when it has one.
    explicit TDragObserver(QWidget* widget = nullptr);
    ~TDragObserver() override;

    // Watches the widget from now on and delivers signalDragStart, queued,
    // to the slot of the receiver (of the widget when null); for observers
    // made without a widget.
    void observe(QWidget* widget, QObject* receiver, const char* slot);

    // No drag until the next press.
    void stopAndDisable();
    void cancel() { stopAndDisable(); }

    QWidget* watchedWidget() const { return m_widget.data(); }
    QPoint pressPosition() const { return m_pressPosition; }
    bool isTimerRunning() const { return m_timerId != 0; }
    bool isDragSignalled() const { return m_dragSignalled; }
    bool isDisabled() const { return m_disabled; }
    bool isTabMove() const { return m_tabMove; }
    bool isWideMargin() const { return m_wideMargin; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signalDragStart(QWidget* draggedWidget, const QPoint& dragStartPos);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void emitDragStart();
    void startTimerUnlessRunning();
    void killPressTimer();
    void followTabMove(const QPoint& position);

    QPointer<QWidget> m_widget;
    QPoint m_pressPosition{0, -1};
    int m_timerId = 0;
    bool m_dragSignalled = false;
    bool m_disabled = false;
    bool m_isTabBar = false;
    bool m_tabMove = false;
    bool m_wideMargin = false;
};
