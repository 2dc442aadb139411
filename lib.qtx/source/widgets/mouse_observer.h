#pragma once

// TMouseObserver: the driver of a view's mouse actions. Installed as the
// view's event filter, it asks the view for an action at a press and runs
// the gesture: presses (and double-click presses) of the left, right and
// middle buttons on an enabled view, moves, the release and the end of the
// gesture, a further click within the double-click interval, the hand-over
// to a successor, and key and shortcut-override events. It never consumes
// a mouse event: the view sees every one too. A mouse event that a handler
// causes while another is processed waits in a queue and runs after it, so
// that the action's handlers never nest. GUI thread only.

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/Qt>

#include <cstdint>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QWidget;
class TMouseAction;

// One mouse event as the observer processes it, in the observed widget's
// coordinates.
struct TMouseEventRecord
{
    QEvent::Type type = QEvent::None;
    int button = 0;
    int buttons = 0;
    QPoint position;
    int modifiers = 0;
};

// Mouse dispatches of all observers under way; other code leaves a gesture
// alone while it is above 0.
int MouseDispatchDepth();

class TMouseObserver : public QObject
{
public:
    // How a gesture ends: at once (the action goes), by the release of the
    // action's button, or cancelled (the action waits out the double-click
    // interval).
    static constexpr int kEndGestureNow = 0;
    static constexpr int kReleaseGesture = 1;
    static constexpr int kCancelGesture = 2;

    explicit TMouseObserver(QWidget* view);
    // Deletes the action it drives.
    ~TMouseObserver() override;

    QWidget* view() const { return m_view.data(); }
    TMouseAction* action() const { return m_action.data(); }
    bool isWaitingForFurtherClick() const { return m_doubleClickTimer != 0; }

    // Makes the action current without asking the view and presses it with
    // the record at the current time; the observer owns it from now on.
    void StartMouseAction(TMouseAction* action, const TMouseEventRecord& record);
    // After the view scrolled: a forced move at the pointer, when the widget
    // is the observed one, an action runs and a button is physically down.
    void RefreshMouseMove(QWidget* widget);
    // Ends the gesture: kEndGestureNow, kReleaseGesture or kCancelGesture.
    void FinishMouseAction(int kind) { endGesture(kind); }

    void endGesture(int code);
    // The move handling again at the cursor's position, without the test of
    // the physically held buttons.
    void rerunMove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct TPress
    {
        int button = 0;
        QPoint position;
        int modifiers = 0;
    };

    void dispatch(const TMouseEventRecord& record);
    void process(const TMouseEventRecord& record);
    void press(const TMouseEventRecord& record, TMouseAction* given);
    void move(const QPoint& eventPosition, Qt::MouseButtons eventButtons, int modifiers, bool rerun);
    void release(const TMouseEventRecord& record);
    bool key(QKeyEvent* event);
    void attach(TMouseAction* action, int button);
    void beginPress(TMouseAction* action, const TPress& press);
    void handOver(const TPress& release);
    void deleteAction();
    void startDoubleClickTimer();
    void stopDoubleClickTimer();

    QPointer<QWidget> m_view;
    QPointer<TMouseAction> m_action;
    int m_doubleClickTimer = 0;
    int m_dispatchDepth = 0;
    std::vector<TMouseEventRecord> m_pendingEvents;
};
