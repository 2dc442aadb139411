#include "lib.qtx/source/docking/window_mouse_mover.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cmath>

namespace {

// Half away from zero.
int WindowMoverRound(double value)
{
    return int(std::lround(value));
}

bool WindowMoverUsesSystemMove()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

TWindowMouseMover::TWindowMouseMover(QObject* parent, QWidget* window, bool activateOnPress)
    : QObject(parent)
    , m_window(window)
    , m_activateOnPress(activateOnPress)
{
}

TWindowMouseMover::~TWindowMouseMover() = default;

QPoint TWindowMouseMover::moveOffset(const QPoint& pressPosition, double currentRatio, double grabRatio)
{
    double factor = 1.0;
    if (currentRatio < grabRatio)
        factor = grabRatio;
    else if (currentRatio > grabRatio && currentRatio > 0)
        factor = 1.0 / currentRatio;
    return QPoint(WindowMoverRound(pressPosition.x() * factor), WindowMoverRound(pressPosition.y() * factor));
}

void TWindowMouseMover::startGrabbing(QWidget* handle)
{
    handle->grabMouse();
    m_grab->ratio = handle->devicePixelRatioF();
    m_grab->grabbing = true;
}

void TWindowMouseMover::endGrab(QWidget* handle)
{
    if (m_grab && m_grab->grabbing && handle)
        handle->releaseMouse();
    m_grab.reset();
}

void TWindowMouseMover::moveWindow(QWidget* handle, const QPointF& globalPosition)
{
    if (!m_window)
        return;
    const QPoint offset = moveOffset(m_grab->pressPosition, handle->devicePixelRatioF(), m_grab->ratio);
    const QPoint pointer(WindowMoverRound(globalPosition.x()), WindowMoverRound(globalPosition.y()));
    m_window->move(pointer - offset);
}

bool TWindowMouseMover::mousePress(QWidget* handle, QMouseEvent* event)
{
    if (m_activateOnPress && m_window) {
        QWidget* top = m_window->window();
        top->activateWindow();
        top->setFocus(Qt::MouseFocusReason);
    }
    if (event->button() == Qt::LeftButton && !m_grab && handle->rect().contains(event->position().toPoint())) {
        m_grab = std::make_unique<TGrab>();
        m_grab->pressPosition = event->position().toPoint();
    }
    return true;
}

bool TWindowMouseMover::mouseMove(QWidget* handle, QMouseEvent* event)
{
    if (!m_grab)
        return false;
    if (!m_grab->grabbing) {
        const QPoint moved = event->position().toPoint() - m_grab->pressPosition;
        if (moved.manhattanLength() <= QApplication::startDragDistance())
            return false;
        startGrabbing(handle);
        // The window manager moves X11 windows itself; it ends the drag too,
        // so the release never reaches us.
        if (!m_grab->nonClient && WindowMoverUsesSystemMove() && m_window && m_window->window()->windowHandle()
            && m_window->window()->windowHandle()->startSystemMove()) {
            endGrab(handle);
        }
        return true;
    }
    if (m_grab->nonClient)
        return false;
    moveWindow(handle, event->globalPosition());
    return true;
}

bool TWindowMouseMover::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* handle = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(handle, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        if (m_grab && !m_grab->nonClient)
            endGrab(handle);
        return true;
    case QEvent::MouseMove:
        return mouseMove(handle, static_cast<QMouseEvent*>(event));
    case QEvent::NonClientAreaMouseMove:
        if (m_grab && m_grab->nonClient && m_grab->grabbing)
            endGrab(handle);
        return true;
    case QEvent::NonClientAreaMouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && !m_grab && handle->rect().contains(mouse->position().toPoint())) {
            m_grab = std::make_unique<TGrab>();
            m_grab->pressPosition = mouse->position().toPoint();
            m_grab->nonClient = true;
            startGrabbing(handle);
        }
        return true;
    }
    case QEvent::NonClientAreaMouseButtonRelease:
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
