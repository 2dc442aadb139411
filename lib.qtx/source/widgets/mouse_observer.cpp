#include "lib.qtx/source/widgets/mouse_observer.h"

#include "foundation/logging/warn_once.h"
#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/widgets/mouse_action.h"
#include "lib.qtx/source/widgets/widget_hooks.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

bool IsGestureButton(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt;
}

int g_mouseDispatchDepth = 0;

// Raises the process-wide counter and the observer's own depth while a
// mouse event is processed; the observer may die meanwhile.
class TDispatchScope
{
public:
    TDispatchScope(QObject* observer, int& depth)
        : m_observer(observer)
        , m_depth(depth)
    {
        ++m_depth;
        ++g_mouseDispatchDepth;
    }
    ~TDispatchScope()
    {
        --g_mouseDispatchDepth;
        if (m_observer)
            --m_depth;
    }
    TDispatchScope(const TDispatchScope&) = delete;
    TDispatchScope& operator=(const TDispatchScope&) = delete;

private:
    QPointer<QObject> m_observer;
    int& m_depth;
};

TMouseEventRecord MakeRecord(const QMouseEvent* event)
{
    return {event->type(), int(event->button()), int(event->buttons()), event->position().toPoint(),
            int(event->modifiers())};
}

} // namespace

int MouseDispatchDepth()
{
    return g_mouseDispatchDepth;
}

TMouseObserver::TMouseObserver(QWidget* view)
    : m_view(view)
{
    if (view)
        view->installEventFilter(this);
}

TMouseObserver::~TMouseObserver()
{
    stopDoubleClickTimer();
    if (m_action)
        deleteAction();
}

bool TMouseObserver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view.data())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        dispatch(MakeRecord(static_cast<QMouseEvent*>(event)));
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return key(static_cast<QKeyEvent*>(event));
    default:
        break;
    }
    // Mouse events go on to the view.
    return false;
}

void TMouseObserver::dispatch(const TMouseEventRecord& record)
{
    if (m_dispatchDepth > 0) {
        m_pendingEvents.push_back(record);
        return;
    }
    const QPointer<TMouseObserver> self(this);
    {
        const TDispatchScope scope(this, m_dispatchDepth);
        m_pendingEvents.clear();
        process(record);
        // Records appended by the handlers meanwhile run in order.
        for (size_t i = 0; self && i < m_pendingEvents.size(); ++i) {
            const TMouseEventRecord pending = m_pendingEvents[i];
            process(pending);
        }
    }
    if (self)
        m_pendingEvents.clear();
}

void TMouseObserver::process(const TMouseEventRecord& record)
{
    static std::atomic<bool> warned{false};
    switch (record.type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        press(record, nullptr);
        break;
    case QEvent::MouseButtonRelease:
        release(record);
        break;
    case QEvent::MouseMove:
        move(record.position, Qt::MouseButtons(record.buttons), record.modifiers, false);
        break;
    default:
        WarnOnce(warned, "processMouseEvent", 85);
        break;
    }
}

void TMouseObserver::StartMouseAction(TMouseAction* action, const TMouseEventRecord& record)
{
    if (!action)
        return;
    press(record, action);
}

void TMouseObserver::RefreshMouseMove(QWidget* widget)
{
    TMouseAction* action = m_action.data();
    if (!widget || widget != m_view.data() || !action || action->isWaitingForClick() || action->isFinished())
        return;
    const Qt::MouseButtons held = GetAsyncMouseButtons();
    if (held == Qt::NoButton)
        return;
    move(widget->mapFromGlobal(QCursor::pos()), held, int(QGuiApplication::keyboardModifiers()), true);
}

void TMouseObserver::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_doubleClickTimer)
        return;
    stopDoubleClickTimer();
    if (m_action && m_action->isWaitingForClick())
        deleteAction();
}

void TMouseObserver::startDoubleClickTimer()
{
    stopDoubleClickTimer();
    m_doubleClickTimer = startTimer(DoubleClickInterval());
}

void TMouseObserver::stopDoubleClickTimer()
{
    if (m_doubleClickTimer == 0)
        return;
    killTimer(m_doubleClickTimer);
    m_doubleClickTimer = 0;
}

void TMouseObserver::deleteAction()
{
    TMouseAction* action = m_action.data();
    m_action.clear();
    if (!action)
        return;
    action->m_busyCount = 0;
    delete action;
}

void TMouseObserver::attach(TMouseAction* action, int button)
{
    action->m_button = button;
    action->m_view = m_view;
    action->m_observer = this;
    action->m_waitingForClick = false;
    m_action = action;
}

void TMouseObserver::beginPress(TMouseAction* action, const TPress& press)
{
    const QPointer<TMouseAction> self(action);
    action->m_pressed = true;
    action->m_dragging = false;
    action->m_started = false;
    action->m_wasDragging = false;
    action->m_modifiers = press.modifiers;
    action->m_currentPosition = press.position;
    action->m_waitingForClick = false;
    action->onPress();
    if (self)
        action->m_pressTime = ElapsedMilliseconds();
}

void TMouseObserver::press(const TMouseEventRecord& record, TMouseAction* given)
{
    if (!m_view || !IsGestureButton(Qt::MouseButton(record.button)))
        return;
    if (!given && !m_view->isEnabled())
        return;
    const TPress pressed{record.button, record.position, record.modifiers};
    if (TMouseAction* current = m_action.data()) {
        const TMouseActionBusyScope busy(current);
        // A cancelled action waits out the double-click interval.
        if (current->isFinished())
            return;
        if (current->isWaitingForClick() && pressed.button == current->button()) {
            stopDoubleClickTimer();
            const QPoint first = current->pressPosition();
            const bool late = ElapsedMilliseconds() > current->pressTime() + DoubleClickInterval();
            const bool away = pressed.position.x() < first.x() || pressed.position.x() >= first.x() + 3
                              || pressed.position.y() < first.y() || pressed.position.y() >= first.y() + 3;
            if (!late && !away) {
                ++current->m_clickCount;
                beginPress(current, pressed);
                return;
            }
            endGesture(kEndGestureNow);
        } else {
            const bool wasPressed = current->isPressed();
            endGesture(kEndGestureNow);
            if (wasPressed)
                return;
        }
    }
    TMouseAction* action = given;
    if (!action) {
        EvMouseActionChance chance(pressed.button, record.buttons, pressed.position, pressed.modifiers);
        QCoreApplication::sendEvent(m_view.data(), &chance);
        action = chance.action;
    }
    if (!action)
        return;
    attach(action, pressed.button);
    const TMouseActionBusyScope busy(action);
    beginPress(action, pressed);
}

void TMouseObserver::move(const QPoint& eventPosition, Qt::MouseButtons eventButtons, int modifiers, bool rerun)
{
    TMouseAction* action = m_action.data();
    if (!action || !m_view || action->isWaitingForClick() || action->isFinished())
        return;
    const TMouseActionBusyScope busy(action);
    const QPoint position = action->followsCursor() ? m_view->mapFromGlobal(QCursor::pos()) : eventPosition;
    if (!action->isPressed() || eventButtons == Qt::NoButton)
        return;
    if (!rerun && GetAsyncMouseButtons() == Qt::NoButton)
        return;
    const QPoint last = action->lastPosition();
    const bool moved = (action->tracksHorizontal() && position.x() != last.x())
                       || (action->tracksVertical() && position.y() != last.y());
    if (!moved)
        return;
    action->m_modifiers = modifiers;
    action->m_currentPosition = position;
    const QPointer<TMouseAction> self(action);
    const int tolerance = action->tolerance();
    if (tolerance != 0) {
        const QPoint corner = action->pressPosition() - QPoint(tolerance / 2, tolerance / 2);
        const bool inside = position.x() >= corner.x() && position.x() < corner.x() + tolerance
                            && position.y() >= corner.y() && position.y() < corner.y() + tolerance;
        if (!inside)
            action->start(TMouseAction::kStartedByMove);
    }
    if (!self)
        return;
    action->onMove();
    if (!self)
        return;
    action->m_lastPosition = action->m_currentPosition;
    action->updateToolTip();
}

void TMouseObserver::rerunMove()
{
    if (!m_view)
        return;
    move(m_view->mapFromGlobal(QCursor::pos()), QGuiApplication::mouseButtons(),
         int(QGuiApplication::keyboardModifiers()), true);
}

void TMouseObserver::release(const TMouseEventRecord& record)
{
    TMouseAction* action = m_action.data();
    if (!action || !IsGestureButton(Qt::MouseButton(record.button)) || record.button != action->button())
        return;
    const TMouseActionBusyScope busy(action);
    action->m_modifiers = record.modifiers;
    action->m_currentPosition = record.position;
    endGesture(kReleaseGesture);
}

void TMouseObserver::endGesture(int code)
{
    TMouseAction* action = m_action.data();
    if (!action)
        return;
    const TMouseActionBusyScope busy(action);
    ClosePopupText(m_view.data());
    action->m_pressed = false;
    action->m_wasDragging = action->m_dragging;
    action->m_dragging = false;
    action->m_started = false;
    action->stopHoldTimer();
    const QPointer<TMouseAction> self(action);
    const int result = action->onRelease();
    if (!self) {
        m_action.clear();
        return;
    }
    if (code == kEndGestureNow) {
        deleteAction();
        return;
    }
    if (code == kReleaseGesture) {
        if (result == TMouseAction::kEnd) {
            deleteAction();
            return;
        }
        if (result == TMouseAction::kHandOver && action->successor()) {
            handOver({action->button(), action->currentPosition(), action->modifiers()});
            return;
        }
    }
    action->m_waitingForClick = true;
    startDoubleClickTimer();
}

void TMouseObserver::handOver(const TPress& release)
{
    TMouseAction* action = m_action.data();
    // Taken out first, so that deleting the action leaves it alive.
    TMouseAction* successor = action->m_successor.data();
    action->m_successor.clear();
    const TPress pressed{action->button(), action->pressPosition(), action->modifiers()};
    const int64_t pressTime = action->pressTime();
    deleteAction();
    if (!successor)
        return;
    attach(successor, pressed.button);
    const TMouseActionBusyScope busy(successor);
    const QPointer<TMouseAction> self(successor);
    beginPress(successor, pressed);
    if (!self)
        return;
    successor->m_pressTime = pressTime;
    successor->m_modifiers = release.modifiers;
    successor->m_currentPosition = release.position;
    endGesture(kReleaseGesture);
}

bool TMouseObserver::key(QKeyEvent* event)
{
    TMouseAction* action = m_action.data();
    if (!action)
        return false;
    const TMouseActionBusyScope busy(action);
    const int key = event->key();
    switch (event->type()) {
    case QEvent::KeyPress:
        if (key == Qt::Key_Escape) {
            if (action->escapeCancels())
                action->cancel();
        } else if (IsModifierKey(key)) {
            action->onModifierKey(key, true);
        } else if (action->wantsKey(key)) {
            action->onKey(key);
        }
        return false;
    case QEvent::KeyRelease:
        if (IsModifierKey(key))
            action->onModifierKey(key, false);
        return false;
    case QEvent::ShortcutOverride:
        if (action->wantsKey(key)) {
            event->accept();
            return true;
        }
        return false;
    default:
        return false;
    }
}
