#include "lib.qtx/source/widgets/mouse_action.h"

#include "foundation/logging/log_categories.h"
#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/widgets/mouse_observer.h"
#include "lib.qtx/source/widgets/widget_hooks.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <atomic>

namespace {

// Live actions, oldest first.
QList<TMouseAction*>& Registry()
{
    static QList<TMouseAction*> actions;
    return actions;
}

int64_t& LastSweepTime()
{
    static int64_t time = 0;
    return time;
}

Qt::KeyboardModifiers CurrentModifiers()
{
    const TGuiApplication* application = TheGuiApplication();
    return application ? application->keyboardModifiers() : QGuiApplication::keyboardModifiers();
}

// Hover cursors under the pointer follow the end of an action.
void RefreshHoverUnderCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        PostMouseMove(nullptr, CurrentModifiers());
}

} // namespace

// ---- EvMouseActionChance

QEvent::Type EvMouseActionChance::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType(-1));
    return type;
}

EvMouseActionChance::EvMouseActionChance(int button, int buttons, const QPoint& position, int modifiers)
    : QEvent(eventType())
    , button(button)
    , buttons(buttons)
    , position(position)
    , modifiers(modifiers)
{
}

EvMouseActionChance::~EvMouseActionChance() = default;

// ---- TMouseAction

TMouseAction::TMouseAction(const QPoint& pressPosition, int tolerance)
    : m_pressPosition(pressPosition)
    , m_lastPosition(pressPosition)
    , m_currentPosition(pressPosition)
    , m_creationTime(ElapsedMilliseconds())
    // An odd side centres the square on the press pixel.
    , m_tolerance(tolerance < 0 ? 5 : (tolerance | 1))
{
    Registry().append(this);
}

TMouseAction::~TMouseAction()
{
    stopAutoTimer();
    if (m_successor)
        delete m_successor.data();
    RefreshHoverUnderCursor();
    Registry().removeOne(this);
    m_holdTimer.reset();
    m_overrideCursors.releaseAll();
}

TMouseObserver* TMouseAction::observer() const
{
    return static_cast<TMouseObserver*>(m_observer.data());
}

std::optional<QCursor> TMouseAction::actionCursor() const
{
    return std::nullopt;
}

void TMouseAction::onPress()
{
}

void TMouseAction::onMove()
{
}

void TMouseAction::onModifierKey(int, bool)
{
}

bool TMouseAction::wantsKey(int) const
{
    return false;
}

void TMouseAction::onKey(int)
{
}

void TMouseAction::onTimer()
{
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("onTimer", __LINE__);
}

void TMouseAction::onHoldTimeout()
{
}

void TMouseAction::onStart(int)
{
}

int TMouseAction::onRelease()
{
    return kEnd;
}

void TMouseAction::toolTip(QString&, int&, int&, int&, QPoint&)
{
}

void TMouseAction::timerEvent(QTimerEvent*)
{
    onTimer();
}

void TMouseAction::start(int reason)
{
    if (m_started)
        return;
    m_started = true;
    // onStart may run a drag-and-drop loop and end the action.
    const QPointer<TMouseAction> self(this);
    onStart(reason);
    if (!self)
        return;
    m_tolerance = 0;
    if (!m_waitingForClick)
        m_dragging = true;
}

void TMouseAction::cancel()
{
    m_finished = true;
    stopAutoTimer();
    if (TMouseObserver* driver = observer())
        driver->endGesture(TMouseObserver::kCancelGesture);
}

void TMouseAction::finishNow()
{
    m_wasDragging = true;
    stopHoldTimer();
    const QPointer<TMouseAction> self(this);
    (void)onRelease();
    if (!self)
        return;
    m_waitingForClick = true;
    deleteLater();
}

void TMouseAction::trackHorizontalOnly()
{
    m_trackHorizontal = true;
    m_trackVertical = false;
}

void TMouseAction::startAutoTimer(int milliseconds)
{
    if (m_finished)
        return;
    if (m_autoTimerId != 0 && m_autoTimerInterval == milliseconds)
        return;
    stopAutoTimer();
    m_autoTimerId = startTimer(milliseconds, Qt::CoarseTimer);
    m_autoTimerInterval = milliseconds;
}

void TMouseAction::stopAutoTimer()
{
    if (m_autoTimerId == 0)
        return;
    killTimer(m_autoTimerId);
    m_autoTimerId = 0;
}

void TMouseAction::startHoldTimer(int milliseconds)
{
    m_holdTimer.reset();
    m_holdTimer.emplace();
    m_holdTimer->setInterval(milliseconds);
    m_holdTimer->setSingleShot(true);
    QObject::connect(&*m_holdTimer, &QTimer::timeout, this, [this] { onHoldTimeout(); });
    m_holdTimer->start();
}

bool TMouseAction::stopHoldTimer()
{
    if (!m_holdTimer)
        return false;
    const bool wasActive = m_holdTimer->isActive();
    m_holdTimer->stop();
    m_holdTimer.reset();
    return wasActive;
}

void TMouseAction::updateToolTip()
{
    m_toolTipText.clear();
    int first = 1;
    int second = 10;
    int placement = 0;
    QPoint position(-999, -999);
    toolTip(m_toolTipText, first, second, placement, position);
    if (m_toolTipText.isEmpty())
        return;
    if (position.y() == -999)
        position = m_currentPosition;
    if (!m_view)
        return;
    static constexpr int kPlacementFlags[] = {0x01, 0x11, 0x21, 0x41, 0x81};
    const int flags = placement >= 1 && placement <= 4 ? kPlacementFlags[placement] : 0x01;
    ShowPopupText(m_toolTipText, m_view.data(), m_view->mapToGlobal(position), first, second, flags);
}

int TMouseAction::msSincePress() const
{
    return int(ElapsedMilliseconds() - m_pressTime);
}

int TMouseAction::moveDirection() const
{
    int bits = 0;
    if (m_currentPosition.x() < m_lastPosition.x())
        bits |= 0x01;
    else if (m_currentPosition.x() > m_lastPosition.x())
        bits |= 0x04;
    if (m_currentPosition.y() < m_lastPosition.y())
        bits |= 0x10;
    else if (m_currentPosition.y() > m_lastPosition.y())
        bits |= 0x40;
    return bits;
}

// ---- TMouseActionBusyScope

TMouseActionBusyScope::TMouseActionBusyScope(TMouseAction* action)
    : m_action(action)
{
    if (m_action)
        ++m_action->m_busyCount;
}

TMouseActionBusyScope::~TMouseActionBusyScope()
{
    if (m_action && m_action->m_busyCount > 0)
        --m_action->m_busyCount;
}

// ---- process-wide queries

TMouseAction* ActiveMouseAction()
{
    return Registry().isEmpty() ? nullptr : Registry().last();
}

int MouseActionCount()
{
    return int(Registry().size());
}

bool AnyMouseButtonDown()
{
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

bool IsMouseActionDragging()
{
    return AnyMouseButtonDown() && !Registry().isEmpty();
}

std::optional<QCursor> ActiveMouseActionCursor()
{
    TMouseAction* action = ActiveMouseAction();
    if (!AnyMouseButtonDown() || !action)
        return std::nullopt;
    return action->actionCursor();
}

void SweepIdleMouseActions(int buttons)
{
    if (Registry().isEmpty() || !QCoreApplication::instance())
        return;
    const int64_t now = ElapsedMilliseconds();
    const TGuiApplication* application = TheGuiApplication();
    const int64_t lastButton = application ? application->lastMouseButtonTime() : 0;
    constexpr int kHeld = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
    if ((buttons & kHeld) || (lastButton != 0 && now - lastButton <= 1000)) {
        LastSweepTime() = now;
        return;
    }
    if (now - LastSweepTime() <= 1000)
        return;
    LastSweepTime() = now;
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return;
    QList<QPointer<TMouseAction>> actions;
    for (TMouseAction* action : Registry())
        actions.append(action);
    for (const QPointer<TMouseAction>& action : actions) {
        // Deleting one may delete its successor, also in the list.
        if (action && action->busyCount() == 0)
            delete action.data();
    }
    RefreshHoverUnderCursor();
}
