#include "lib.qtx/source/widgets/widget_utilities.h"

#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/input_state.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/widgets/widget_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace {

constexpr const char* kUpdateCounterProperty = "_cm_UpdateEnablingCounter";
constexpr const char* kStopLayoutProperty = "_cm_StopLayoutPropagation";
// The step's name as the window layouts log it.
constexpr const char* kAntiFlickerPumpName = "__cdecl TScopedAntiFlicker::~TScopedAntiFlicker(void)";

QByteArray WindowName(const QWidget* window)
{
    const QString title = window->windowTitle();
    return title.isEmpty() ? window->objectName().toLocal8Bit() : title.toLocal8Bit();
}

} // namespace

int ScreenCount()
{
    return std::max(1, int(QGuiApplication::screens().size()));
}

int ScreenIndexAt(const QPoint& globalPoint)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        if (screens.at(i)->geometry().contains(globalPoint))
            return i;
    }
    return 0;
}

QRect ScreenAvailableRect(int screen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screen < 0 || screen >= screens.size())
        return QRect();
    const QRect area = screens.at(screen)->availableGeometry();
    return area.right() < area.left() || area.bottom() < area.top() ? QRect() : area;
}

QRect WidgetScreenAvailableGeometry(const QWidget* widget)
{
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect FitRectInside(QRect rect, const QRect& bound)
{
    if (rect.left() < bound.left())
        rect.moveLeft(bound.left());
    if (rect.right() > bound.right())
        rect.moveRight(bound.right());
    if (rect.top() < bound.top())
        rect.moveTop(bound.top());
    if (rect.bottom() > bound.bottom())
        rect.moveBottom(bound.bottom());
    return rect;
}

bool AvoidScreenFrontier(QWidget* window, QPoint& position, bool favourCentre)
{
    qCInfo(LogWindowPos) << "Enter AvoidScreenFrontier" << position << favourCentre;
    if (!window)
        return false;
    const int count = ScreenCount();
    QRect win(position, window->frameGeometry().size());
    qCInfo(LogWindowPos) << "Evaluating Window Position of" << WindowName(window) << win;
    qCInfo(LogWindowPos) << count << "screens";

    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < count; ++i) {
        const QRect screen = ScreenAvailableRect(i);
        qCInfo(LogWindowPos) << "Screen #" << i << screen;
        if (screen.contains(win.topLeft())) {
            if (screen.contains(win)) {
                qCInfo(LogWindowPos) << "OK Screen contains window fully";
                return false;
            }
            qCInfo(LogWindowPos) << "screen contains top left";
            best = i;
            break;
        }
        const QRect adjusted = FitRectInside(win, screen);
        qCInfo(LogWindowPos) << "adjusted rect" << adjusted;
        const QRect inter = screen.intersected(adjusted);
        if (inter.isEmpty()) {
            qCInfo(LogWindowPos) << "No intersection";
            continue;
        }
        const qint64 area = qint64(inter.width()) * inter.height();
        qCInfo(LogWindowPos) << "intersection size" << area << bestArea;
        if (best < 0 || area > bestArea) {
            qCInfo(LogWindowPos) << "screen retained" << i;
            best = i;
            bestArea = area;
        }
    }
    if (best < 0) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        best = 0;
        for (int i = 0; i < screens.size(); ++i) {
            if (screens.at(i)->geometry().contains(win.center())) {
                best = i;
                break;
            }
        }
        qCInfo(LogWindowPos) << "Fallback screen" << best << ScreenAvailableRect(best);
    }
    const QRect screen = ScreenAvailableRect(best);
    if (favourCentre) {
        qCInfo(LogWindowPos) << "Favor center" << win;
    } else {
        win = FitRectInside(win, screen);
        qCInfo(LogWindowPos) << "Adjust to fit in" << win;
    }
    if (win.topLeft() == position)
        return false;
    qCInfo(LogWindowPos) << "Avoid Screen Frontier" << WindowName(window) << position << "->" << win.topLeft();
    position = win.topLeft();
    return true;
}

QRect MapRectToGlobal(const QWidget* widget, const QRect& rect)
{
    if (!widget)
        return rect;
    return QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
}

QRect GlobalWidgetRect(const QWidget* widget)
{
    return widget ? MapRectToGlobal(widget, widget->rect()) : QRect();
}

QWidget* FrameHostWidget(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isWindow() || qobject_cast<QDockWidget*>(w) || !w->parentWidget())
            return w;
    }
    return nullptr;
}

QRect GlobalFrameGeometry(QWidget* widget)
{
    QWidget* host = FrameHostWidget(widget);
    if (!host)
        return QRect();
    if (host->isWindow())
        return host->frameGeometry();
    return MapRectToGlobal(host, host->frameGeometry().translated(-host->frameGeometry().topLeft()));
}

QList<QObject*> DirectChildren(const QObject* object, const QMetaObject& type)
{
    QList<QObject*> found;
    if (!object)
        return found;
    for (QObject* child : object->children()) {
        if (child->metaObject()->inherits(&type))
            found.append(child);
    }
    return found;
}

QList<QWidget*> DirectChildren(const QWidget* widget, const QMetaObject& type)
{
    QList<QWidget*> found;
    if (!widget)
        return found;
    for (QObject* child : widget->children()) {
        if (child->isWidgetType() && child->metaObject()->inherits(&type))
            found.append(static_cast<QWidget*>(child));
    }
    return found;
}

void ShareWhatsThisWithBuddies(QWidget* root, bool clear)
{
    if (!root)
        return;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (!buddy)
            continue;
        if (clear) {
            label->setWhatsThis(QString());
            buddy->setWhatsThis(QString());
        } else if (!buddy->whatsThis().isEmpty() && label->whatsThis().isEmpty()) {
            label->setWhatsThis(buddy->whatsThis());
        } else if (!label->whatsThis().isEmpty() && buddy->whatsThis().isEmpty()) {
            buddy->setWhatsThis(label->whatsThis());
        }
    }
}

void CopyToolTipsToWhatsThis(QObject* root)
{
    if (!root)
        return;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->whatsThis().isEmpty() && !widget->toolTip().isEmpty())
            widget->setWhatsThis(widget->toolTip());
    }
}

// ---- TScopedAntiFlicker

TScopedAntiFlicker::TScopedAntiFlicker()
{
    const TApplication* application = TheApplication();
    m_inactive = application && application->isQuitting();
    if (m_inactive)
        return;
    QWidget* main = ApplicationMainWindow();
    if (!main)
        return;
    m_target = main->window();
    m_key = m_target.data();
    ++UpdateSuppressionMap().getOrInsert(m_key);
}

TScopedAntiFlicker::~TScopedAntiFlicker()
{
    if (m_inactive || !m_key)
        return;
    if (!m_target) {
        // The window went first: its entry must not hold back a later widget
        // at the same address.
        UpdateSuppressionMap().remove(m_key);
        return;
    }
    const TGuiApplication* application = TheGuiApplication();
    const bool startingOrLayout = application && application->isInStartupOrLayout();
    PumpEventLoop(kAntiFlickerPumpName, 1,
                  startingOrLayout ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    if (!m_target) {
        UpdateSuppressionMap().remove(m_key);
        return;
    }
    int32_t& count = UpdateSuppressionMap().getOrInsert(m_key);
    if (--count > 0)
        return;
    UpdateSuppressionMap().remove(m_key);
    QCoreApplication::postEvent(m_target.data(), new QEvent(QEvent::UpdateRequest));
}

// ---- updates and layouts

void SetUpdatesEnabledCounted(QWidget* widget, bool enable, bool counted)
{
    if (!widget)
        return;
    if (!counted) {
        widget->setUpdatesEnabled(enable);
        return;
    }
    const QVariant stored = widget->property(kUpdateCounterProperty);
    const int count = stored.isValid() ? stored.toInt() : 0;
    if (enable) {
        widget->setProperty(kUpdateCounterProperty, count - 1);
        if (count == 1)
            widget->setUpdatesEnabled(true);
    } else {
        widget->setProperty(kUpdateCounterProperty, count + 1);
        if (count == 0)
            widget->setUpdatesEnabled(false);
    }
}

QList<QPointer<QWidget>> SuspendLayoutPropagationStops(QWidget* root)
{
    QList<QPointer<QWidget>> suspended;
    if (!root)
        return suspended;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.append(root);
    for (QWidget* widget : widgets) {
        if (!HasProperty(widget, kStopLayoutProperty))
            continue;
        ClearProperty(widget, kStopLayoutProperty);
        suspended.append(widget);
    }
    return suspended;
}

void RestoreLayoutPropagationStops(const QList<QPointer<QWidget>>& widgets)
{
    QTimer::singleShot(1, Qt::PreciseTimer, [widgets] {
        for (const QPointer<QWidget>& widget : widgets) {
            if (widget)
                SetFlagProperty(widget.data(), kStopLayoutProperty);
        }
    });
}

void PostLayoutRequest(QObject* object)
{
    if (object)
        QCoreApplication::postEvent(object, new QEvent(QEvent::LayoutRequest));
}

void SendLayoutRequest(QWidget* widget)
{
    if (!widget)
        return;
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(widget, &request);
    widget->update();
}
