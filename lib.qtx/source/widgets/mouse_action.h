#pragma once

// The mouse-action framework of the editor views. Every mouse tool is a
// TMouseAction: a short-lived object that exists from the press of a button
// in a view until the gesture is over. The view's TMouseObserver asks the
// view for an action at a press (EvMouseActionChance) and turns the view's
// mouse and key events into calls of the action's virtual operations, in
// the order of a gesture: press, moves (the action starts once the pointer
// leaves its tolerance square), release, an optional further click within
// the double-click interval, or the hand-over to a successor.
//
// A process-wide registry lists the live actions (the most recent is the
// active one); the application sweeps actions that no gesture ends any more
// on its mouse events and timer, sparing those the observer is busy with.
//
// GUI thread only; the registry and the sweep time take no locks.

#include "lib.qtx/source/application/wait_cursor.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <optional>

class TMouseAction;
class TMouseObserver;

// Sent to the view at a press that has no action yet; the view stores the
// action it creates (or leaves null).
class EvMouseActionChance : public QEvent
{
public:
    // Registered on first use.
    static QEvent::Type eventType();

    EvMouseActionChance(int button, int buttons, const QPoint& position, int modifiers);
    ~EvMouseActionChance() override;

    int button;
    int buttons;
    QPoint position;
    int modifiers;
    TMouseAction* action = nullptr;
};

class TMouseAction : public QObject
{
public:
    // Why start ran: the pointer left the tolerance square, or the action
    // started itself.
    static constexpr int kStartedByMove = 0;
    static constexpr int kStartedDirectly = 1;
    // What onRelease answers: wait for a further click (or anything else),
    // end, or hand over to the successor.
    static constexpr int kKeepWaiting = 0;
    static constexpr int kEnd = 1;
    static constexpr int kHandOver = 2;

    // A negative tolerance gives the default square of 5 pixels; 0 starts
    // at the first pixel off the press.
    TMouseAction(const QPoint& pressPosition, int tolerance);
    // Deletes a successor that was not handed over, refreshes the hover
    // cursor under the pointer and pops the override cursors it pushed.
    ~TMouseAction() override;

    // --- virtual operations, in slot order ---
    // The cursor of the view while a button is down; none.
    virtual std::optional<QCursor> actionCursor() const;
    virtual void onPress();
    virtual void onMove();
    virtual void onModifierKey(int key, bool pressed);
    virtual bool wantsKey(int key) const;
    virtual void onKey(int key);
    // Subclasses that start a timer implement it; the base warns once.
    virtual void onTimer();
    virtual void onHoldTimeout();
    virtual void onStart(int reason);
    virtual int onRelease();
    // Leaves the text empty: no tool tip. A position whose y stays -999
    // stands for the current position.
    virtual void toolTip(QString& text, int& first, int& second, int& placement, QPoint& position);

    // --- operations for subclasses and the observer ---
    // Once per press: onStart, then (when the action still lives) tolerance
    // 0 and, unless it waits for a click, dragging.
    void start(int reason);
    // Takes no more presses, moves or timer; the observer ends the gesture
    // with the cancel code.
    void cancel();
    // Ends the action from inside (after a drag-and-drop loop): onRelease,
    // then deletion by the event loop.
    void finishNow();
    void setWaitingForClick(bool waiting) { m_waitingForClick = waiting; }
    void trackHorizontalOnly();
    void startAutoTimer(int milliseconds);
    void stopAutoTimer();
    void startHoldTimer(int milliseconds);
    // Whether the hold timer was still running.
    bool stopHoldTimer();
    void updateToolTip();
    int msSincePress() const;
    // Bits of the last move step: 0x01 left, 0x04 right, 0x10 up, 0x40 down.
    int moveDirection() const;

    // --- state ---
    QPoint pressPosition() const { return m_pressPosition; }
    QPoint lastPosition() const { return m_lastPosition; }
    QPoint currentPosition() const { return m_currentPosition; }
    int modifiers() const { return m_modifiers; }
    int clickCount() const { return m_clickCount; }
    int button() const { return m_button; }
    int64_t creationTime() const { return m_creationTime; }
    int64_t pressTime() const { return m_pressTime; }
    int tolerance() const { return m_tolerance; }
    QWidget* view() const { return m_view.data(); }
    TMouseObserver* observer() const;
    TMouseAction* successor() const { return m_successor.data(); }
    void setSuccessor(TMouseAction* successor) { m_successor = successor; }
    bool isPressed() const { return m_pressed; }
    bool isDragging() const { return m_dragging; }
    bool isStarted() const { return m_started; }
    bool wasDragging() const { return m_wasDragging; }
    bool isFinished() const { return m_finished; }
    bool escapeCancels() const { return m_escapeCancels; }
    void setEscapeCancels(bool on) { m_escapeCancels = on; }
    bool isWaitingForClick() const { return m_waitingForClick; }
    bool followsCursor() const { return m_followCursor; }
    void setFollowCursor(bool on) { m_followCursor = on; }
    bool tracksHorizontal() const { return m_trackHorizontal; }
    bool tracksVertical() const { return m_trackVertical; }
    int autoTimerInterval() const { return m_autoTimerInterval; }
    int busyCount() const { return m_busyCount; }
    TOverrideCursorStack& overrideCursors() { return m_overrideCursors; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    friend class TMouseObserver;
    friend class TMouseActionBusyScope;

    TOverrideCursorStack m_overrideCursors;
    QPoint m_pressPosition;
    QPoint m_lastPosition;
    QPoint m_currentPosition;
    int m_modifiers = 0;
    int m_clickCount = 0;
    int m_button = 0;
    QPointer<TMouseAction> m_successor;
    std::optional<QTimer> m_holdTimer;
    int64_t m_creationTime = 0;
    QString m_toolTipText;
    int64_t m_pressTime = 0;
    int m_tolerance = 5;
    QPointer<QWidget> m_view;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_started = false;
    bool m_wasDragging = false;
    bool m_trackHorizontal = true;
    bool m_trackVertical = true;
    bool m_finished = false;
    bool m_escapeCancels = false;
    bool m_waitingForClick = false;
    bool m_followCursor = true;
    int m_autoTimerInterval = -1;
    int m_autoTimerId = 0;
    int m_busyCount = 0;
    QPointer<QObject> m_observer;
};

// Raises the action's busy count while an event for it is handled; the idle
// sweep spares a busy action.
class TMouseActionBusyScope
{
public:
    explicit TMouseActionBusyScope(TMouseAction* action);
    ~TMouseActionBusyScope();
    TMouseActionBusyScope(const TMouseActionBusyScope&) = delete;
    TMouseActionBusyScope& operator=(const TMouseActionBusyScope&) = delete;

private:
    QPointer<TMouseAction> m_action;
};

// The most recently created live action, or null.
TMouseAction* ActiveMouseAction();
int MouseActionCount();
// A button is down and an action lives.
bool IsMouseActionDragging();
bool AnyMouseButtonDown();
// The active action's cursor while a button is down; none otherwise.
std::optional<QCursor> ActiveMouseActionCursor();
// Deletes the actions no event is being handled for, unless a button is
// held, a press or release came within the last second, the last sweep was
// within the last second, or a popup or modal window is open. Called with
// the buttons of mouse events and with the physically held buttons on the
// application's timer.
void SweepIdleMouseActions(int buttons);
