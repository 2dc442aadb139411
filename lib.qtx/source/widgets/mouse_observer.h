#pragma once

// TMouseObserver: the driver of a view's mouse actions. Installed as the
// view's event filter, it asks the view for an action at a press and runs
// the gesture: presses (and double-click presses) of the left, right and
// middle buttons on an enabled view, moves, the release and the end of the
// gesture, a further click within the double-click interval, the hand-over
// to a successor, and key and shortcut-override events. It never consumes
// a mouse event: the view sees every one too. GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/Qt>

#include <cstdint>

class QKeyEvent;
class QMouseEvent;
class QWidget;
class TMouseAction;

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

    void press(QMouseEvent* event);
    void move(const QPoint& eventPosition, Qt::MouseButtons eventButtons, int modifiers, bool rerun);
    void release(QMouseEvent* event);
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
};
