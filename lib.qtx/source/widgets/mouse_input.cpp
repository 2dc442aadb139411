#include "lib.qtx/source/widgets/mouse_input.h"

#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/application/input_state.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

// ---- TWheelAccumulator

TWheelAccumulator::TWheelAccumulator(int minimumInterval, TClock clock)
    : m_minimumInterval(minimumInterval)
    , m_clock(clock ? clock : &ElapsedMilliseconds)
{
}

int TWheelAccumulator::step(int delta, bool& forward, int unit)
{
    const int64_t now = m_clock();
    const int64_t pauseLimit = std::max<int64_t>(2000, int64_t(m_minimumInterval) + 1000);
    if (now - m_lastEventTime > pauseLimit)
        m_accumulated = 0;
    m_lastEventTime = now;
    const int oldSign = (m_accumulated > 0) - (m_accumulated < 0);
    const int newSign = (delta > 0) - (delta < 0);
    if (m_accumulated != 0 && oldSign != newSign)
        m_accumulated = 0;
    m_accumulated += delta;
    if (m_minimumInterval != 0 && now - m_lastStepTime < m_minimumInterval)
        return 0;
    if (unit <= 0)
        return 0;
    const long steps = std::lround(std::fabs(m_accumulated) / unit);
    if (steps == 0) {
        forward = false;
        return 0;
    }
    forward = m_accumulated > 0;
    m_accumulated = 0;
    m_lastStepTime = now;
    return m_minimumInterval != 0 ? 1 : int(steps);
}

// ---- FindXButtonReceiver

QWidget* FindXButtonReceiver(QWidget* widget)
{
    for (QWidget* candidate = widget; candidate; candidate = candidate->parentWidget()) {
        if (HasProperty(candidate, "_cm_UseXMouseButton"))
            return candidate;
        if (candidate->isWindow())
            break;
    }
    return nullptr;
}

// ---- TDragObserver

namespace {

constexpr int kHoldToDragMs = 500;

bool IsHorizontalBar(const QTabBar* bar)
{
    switch (bar->shape()) {
    case QTabBar::RoundedWest:
    case QTabBar::RoundedEast:
    case QTabBar::TriangularWest:
    case QTabBar::TriangularEast:
        return false;
    default:
        return true;
    }
}

// n pixels at 96 dpi on the widget's screen.
int ScaledPixels(const QWidget* widget, int n)
{
    const QScreen* screen = widget->screen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return int(std::lround(n * dpi / 96.0));
}

// The bar's frame in global coordinates: a window's frame geometry already
// is; a child's is mapped from its parent.
QRect GlobalFrameRect(const QWidget* widget)
{
    if (widget->isWindow())
        return widget->frameGeometry();
    return GlobalWidgetRect(widget);
}

} // namespace

TDragObserver::TDragObserver(QWidget* widget)
    : m_widget(widget)
    , m_isTabBar(qobject_cast<QTabBar*>(widget) != nullptr)
{
    if (!widget)
        return;
    static const int registered = qRegisterMetaType<QWidget*>("QWidget*");
    (void)registered;
    // Widgets without the slot still get the event filter; connecting to a
    // missing slot would only warn.
    const QByteArray slot = QMetaObject::normalizedSignature("_DragStart(QWidget*,QPoint)");
    if (widget->metaObject()->indexOfMethod(slot.constData()) >= 0)
        connect(this, SIGNAL(signalDragStart(QWidget*,QPoint)), widget, SLOT(_DragStart(QWidget*,QPoint)),
                Qt::QueuedConnection);
    widget->installEventFilter(this);
}

TDragObserver::~TDragObserver()
{
    if (m_widget)
        m_widget->removeEventFilter(this);
}

void TDragObserver::observe(QWidget* widget, QObject* receiver, const char* slot)
{
    if (m_widget)
        m_widget->removeEventFilter(this);
    m_widget = widget;
    m_isTabBar = qobject_cast<QTabBar*>(widget) != nullptr;
    m_tabMove = false;
    if (!widget)
        return;
    static const int registered = qRegisterMetaType<QWidget*>("QWidget*");
    (void)registered;
    if (!receiver)
        receiver = widget;
    // SLOT() spelled out: the slot comes as a bare signature.
    if (slot) {
        const QByteArray member = "1" + QMetaObject::normalizedSignature(slot);
        connect(this, SIGNAL(signalDragStart(QWidget*,QPoint)), receiver, member.constData(), Qt::QueuedConnection);
    }
    widget->installEventFilter(this);
}

void TDragObserver::stopAndDisable()
{
    killPressTimer();
    m_disabled = true;
}

void TDragObserver::killPressTimer()
{
    if (m_timerId == 0)
        return;
    killTimer(m_timerId);
    m_timerId = 0;
}

void TDragObserver::startTimerUnlessRunning()
{
    if (m_timerId == 0)
        m_timerId = startTimer(kHoldToDragMs, Qt::CoarseTimer);
}

void TDragObserver::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        emitDragStart();
}

void TDragObserver::emitDragStart()
{
    killPressTimer();
    if (m_disabled || GetAsyncMouseButtons() == Qt::NoButton
        || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    if (!m_widget || m_dragSignalled)
        return;
    m_dragSignalled = true;
    emit signalDragStart(m_widget.data(), m_pressPosition);
}

void TDragObserver::followTabMove(const QPoint& position)
{
    auto* bar = qobject_cast<QTabBar*>(m_widget.data());
    if (!bar)
        return;
    const bool horizontal = IsHorizontalBar(bar);
    const int along = horizontal ? position.x() - m_pressPosition.x() : position.y() - m_pressPosition.y();
    int margin = 0;
    if (m_wideMargin || std::abs(along) > ScaledPixels(bar, 30)) {
        margin = ScaledPixels(bar, 100);
        m_wideMargin = true;
    } else {
        margin = ScaledPixels(bar, 15);
    }
    QRect band = GlobalFrameRect(bar);
    band = horizontal ? band.adjusted(0, -margin, 0, margin) : band.adjusted(-margin, 0, margin, 0);
    if (band.contains(QCursor::pos()))
        return;
    // The docking layer's tab bars drop the tab back themselves; a plain
    // tab bar ends its reorder at a release.
    if (bar->metaObject()->indexOfMethod("cancelDrag()") >= 0) {
        QMetaObject::invokeMethod(bar, "cancelDrag", Qt::DirectConnection);
    } else {
        // The application forgets the pressed widget at a release; the
        // button is still down, so further moves must keep reaching us.
        QObject* pressed = LastPressedObject();
        SendMouseRelease(bar, false);
        SetLastPressedObject(pressed);
    }
    bar->setMovable(false);
    startTimerUnlessRunning();
    m_tabMove = false;
}

bool TDragObserver::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_widget || watched != m_widget.data())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_tabMove = false;
        constexpr Qt::KeyboardModifiers kChord = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                                 | Qt::MetaModifier;
        if (m_isTabBar && !(mouse->modifiers() & kChord)) {
            auto* bar = qobject_cast<QTabBar*>(m_widget.data());
            if (bar && bar->count() >= 2) {
                bar->setMovable(true);
                m_tabMove = true;
            }
        }
        if (mouse->button() == Qt::LeftButton) {
            if (!m_tabMove)
                startTimerUnlessRunning();
            m_dragSignalled = false;
            m_disabled = false;
            m_pressPosition = mouse->position().toPoint();
            m_wideMargin = false;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_tabMove = false;
        m_dragSignalled = false;
        m_disabled = false;
        killPressTimer();
        break;
    case QEvent::MouseMove: {
        if (LastPressedObject() != m_widget.data())
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint position = mouse->position().toPoint();
        if (m_tabMove) {
            followTabMove(position);
            if (m_tabMove)
                break;
        }
        if (!m_disabled && mouse->buttons() == Qt::LeftButton) {
            const QPoint moved = position - m_pressPosition;
            if (moved.manhattanLength() > QApplication::startDragDistance())
                emitDragStart();
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
