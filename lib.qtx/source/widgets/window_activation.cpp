#include "lib.qtx/source/widgets/window_activation.h"

#include "lib.qtx/source/widgets/widget_hooks.h"
#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtCore/QTimerEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <random>

namespace {

// The low 32 bits of one draw.
uint64_t Draw32(std::mt19937_64& generator)
{
    return generator() & 0xFFFFFFFFu;
}

} // namespace

void BringWindowToFront(QWidget* widget, bool activate)
{
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window)
        return;
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    if (!activate && !window->isVisible()) {
        // Showing would take the activation with it.
        const bool withoutActivating = window->testAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
    } else {
        window->show();
    }
    window->raise();
    if (!activate)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != window)
        return;
    window->activateWindow();
    if (QApplication::activeWindow() != window)
        window->activateWindow();
}

// ---- TWindowActivator

TWindowActivator::TWindowActivator(QWidget* target)
    : m_target(target)
{
}

TWindowActivator::~TWindowActivator()
{
    stop();
}

void TWindowActivator::stop()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void TWindowActivator::arm()
{
    stop();
    m_mode = 1;
    m_timerId = startTimer(1000, Qt::CoarseTimer);
}

void TWindowActivator::timerEvent(QTimerEvent*)
{
    stop();
    if (!m_target || !m_target->isVisible())
        return;
    BringWindowToFront(m_target.data(), m_mode == 1);
}

// ---- TAutoHideChildToolWindow

TAutoHideChildToolWindow::TAutoHideChildToolWindow(QWidget* child)
    : m_child(child)
{
    m_timerId = startTimer(100, Qt::CoarseTimer);
}

TAutoHideChildToolWindow::~TAutoHideChildToolWindow()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
}

void TAutoHideChildToolWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        check();
}

void TAutoHideChildToolWindow::check()
{
    if (!m_child)
        return;
    QWidget* main = ApplicationMainWindow();
    const bool mainActive = main && QApplication::activeWindow() == main->window();
    QWidget* workspace = CurrentWorkspace();
    const bool workspaceIsMain = workspace && workspace == main;
    if (m_child->isVisible()) {
        if (!mainActive && !workspaceIsMain)
            m_child->hide();
    } else if (mainActive || workspaceIsMain) {
        BringWindowToFront(m_child, false);
    }
}

// ---- scopes

TScopedActiveWindowRestore::TScopedActiveWindowRestore(bool remember)
{
    if (!remember)
        return;
    m_activeWindow = QApplication::activeWindow();
    m_focusWidget = QApplication::focusWidget();
}

TScopedActiveWindowRestore::~TScopedActiveWindowRestore()
{
    if (m_activeWindow)
        BringWindowToFront(m_activeWindow.data(), true);
    if (m_focusWidget)
        m_focusWidget->setFocus();
}

TScopedApplicationHook::TScopedApplicationHook(bool ask)
    : m_asked(ask)
{
    if (m_asked)
        m_refused = !CallApplicationEnterLeaveHook(true);
}

TScopedApplicationHook::~TScopedApplicationHook()
{
    if (m_asked && !m_refused)
        CallApplicationEnterLeaveHook(false);
}

bool ClosePopupsExcept(QWidget* except)
{
    bool closed = false;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (popup == except)
            break;
        popup->close();
        closed = true;
        // A popup that refuses to close must not keep the loop going.
        if (QApplication::activePopupWidget() == popup) {
            popup->hide();
            if (QApplication::activePopupWidget() == popup)
                break;
        }
    }
    return closed;
}

// ---- placement

void CascadeOverlappingWindow(QWidget* window, const QList<QWidget*>& openWindows)
{
    if (!window || !window->isWindow() || openWindows.isEmpty())
        return;
    const QPoint position = window->frameGeometry().topLeft();
    QWidget* active = QApplication::activeWindow();
    QWidget* reference = nullptr;
    if (active && openWindows.contains(active)) {
        reference = active;
    } else {
        for (QWidget* other : openWindows) {
            if (other && other != window && other->frameGeometry().topLeft() == position) {
                reference = other;
                break;
            }
        }
    }
    if (!reference)
        return;
    window->move(RandomCascadeOffset(reference, position));
}

QPoint RandomCascadeOffset(const QWidget* reference, const QPoint& point)
{
    const QRect bound = WidgetScreenAvailableGeometry(reference);
    std::random_device device;
    std::mt19937_64 generator(device());
    generator.discard(1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const uint64_t r1 = Draw32(generator);
        const uint64_t r2 = Draw32(generator);
        const int dy = 80 - int((r1 * 160) >> 32);
        const int dx = 80 - int((r2 * 160) >> 32);
        if (std::abs(dx) < 20 || std::abs(dy) < 20)
            continue;
        const QPoint moved = point + QPoint(dx, dy);
        if (bound.contains(moved))
            return moved;
    }
    return point;
}

QPoint RandomPluginWindowOrigin()
{
    static std::mt19937_64 generator(1);
    const uint64_t r1 = Draw32(generator);
    const uint64_t r2 = Draw32(generator);
    return QPoint(280 - 20 * int((r1 * 9) >> 32), 280 - 20 * int((r2 * 9) >> 32));
}

void KeepWindowTitleReachable(QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window)
        return;
    const QRect available = WidgetScreenAvailableGeometry(window);
    const QRect frame = window->frameGeometry();
    const QRect visible = frame.intersected(available);
    const qint64 visibleArea = visible.isEmpty() ? 0 : qint64(visible.width()) * visible.height();
    const qint64 frameArea = qint64(frame.width()) * frame.height();
    if (visibleArea < frameArea / 3) {
        window->move(FitRectInside(frame, available).topLeft());
        return;
    }
    if (frame.top() < available.top())
        window->move(frame.left(), available.top());
}

void MoveWidgetNearPoint(QWidget* widget, const QPoint& point, const QPoint& offset, const QSize& fallbackSize)
{
    if (!widget)
        return;
    const QSize size = widget->isVisible() ? widget->size() : fallbackSize;
    QRect bound = ScreenAvailableRect(ScreenIndexAt(point));
    if (bound.isNull())
        bound = WidgetScreenAvailableGeometry(widget);
    widget->move(FitRectInside(QRect(point + offset, size), bound).topLeft());
}
