#include "lib.qtx/source/dialogs/base/window_placement.h"

#include "foundation/logging/log_categories.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QWidget>

#include <limits>

namespace {

QSize WindowSize(const QWidget* window)
{
    if (!window)
        return {};
    return window->isVisible() ? window->frameGeometry().size() : window->size();
}

qint64 Area(const QRect& rect)
{
    return rect.isValid() ? qint64(rect.width()) * rect.height() : 0;
}

// Shifts a span [start, start + length) into [low, high]; a span longer
// than the room starts at low.
int Fit(int start, int length, int low, int high)
{
    if (start + length - 1 > high)
        start = high - length + 1;
    return start < low ? low : start;
}

} // namespace

bool AvoidScreenFrontier(const QWidget* window, QPoint& point, bool favourCentre)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!window || screens.isEmpty())
        return false;
    const QRect rect(point, WindowSize(window));
    const QScreen* under = QGuiApplication::screenAt(point);
    if (under && under->availableGeometry().contains(rect))
        return false;

    const QScreen* chosen = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* screen : screens) {
        const qint64 area = Area(screen->availableGeometry().intersected(rect));
        if (area > bestArea) {
            bestArea = area;
            chosen = screen;
        }
    }
    if (!chosen) {
        qint64 bestDistance = std::numeric_limits<qint64>::max();
        for (const QScreen* screen : screens) {
            const QPoint delta = screen->availableGeometry().center() - rect.center();
            const qint64 distance = qint64(delta.x()) * delta.x() + qint64(delta.y()) * delta.y();
            if (distance < bestDistance) {
                bestDistance = distance;
                chosen = screen;
            }
        }
    }
    const QRect area = chosen->availableGeometry();
    QPoint moved;
    if (favourCentre) {
        moved = QPoint(area.left() + (area.width() - rect.width()) / 2, area.top() + (area.height() - rect.height()) / 2);
        moved.setX(qMax(moved.x(), area.left()));
        moved.setY(qMax(moved.y(), area.top()));
    } else {
        moved = QPoint(Fit(rect.left(), rect.width(), area.left(), area.right()),
                       Fit(rect.top(), rect.height(), area.top(), area.bottom()));
    }
    qCInfo(LogWindowPos) << "AvoidScreenFrontier" << window->objectName() << point << "->" << moved << "on" << area;
    const bool changed = moved != point;
    point = moved;
    return changed;
}

void PlaceWidgetAt(QWidget* widget, const QPoint& point, const QPoint& offset, const QSize& size)
{
    if (!widget)
        return;
    const QSize extent = widget->isVisible() ? widget->frameGeometry().size() : size;
    QPoint target = point + offset;
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        target = QPoint(Fit(target.x(), extent.width(), area.left(), area.right()),
                        Fit(target.y(), extent.height(), area.top(), area.bottom()));
    }
    widget->move(target);
}

QRect ParentWindowRect(const QWidget* widget)
{
    if (!widget)
        return {};
    while (!widget->isWindow() && !qobject_cast<const QDockWidget*>(widget) && widget->parentWidget())
        widget = widget->parentWidget();
    if (widget->isWindow())
        return widget->frameGeometry();
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QRect ScreenAvailableGeometry(const QWidget* widget)
{
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
