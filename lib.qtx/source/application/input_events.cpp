#include "lib.qtx/source/application/input_events.h"

#include "foundation/events/event_type_id.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/framework_log_categories.h"
#include "lib.qtx/source/application/gui_application.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QHoverEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>
#include <QtWidgets/QApplication>
#include <QtGui/QShortcut>
#include <QtWidgets/QWidget>

#include <atomic>
#include <cstdlib>

namespace {

Qt::KeyboardModifiers (*gModifiersQuery)() = nullptr;
Qt::MouseButtons (*gButtonsQuery)() = nullptr;

std::atomic<int> gDelegateEventType{-1};
std::atomic<int> gPopupEventType{-1};

bool Quitting()
{
    const TApplication* application = TheApplication();
    return application && application->isQuitting();
}

} // namespace

Qt::KeyboardModifiers GetAsyncKeyboardModifiers()
{
    if (gModifiersQuery)
        return gModifiersQuery();
    // Only the keys of the table: Control, Shift, Alt and the (left) Windows key.
    return QGuiApplication::queryKeyboardModifiers()
        & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
}

Qt::MouseButtons GetAsyncMouseButtons()
{
    if (gButtonsQuery)
        return gButtonsQuery();
    // The window system applies a swapped button mapping itself.
    return QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
}

void SetPhysicalInputQuery(Qt::KeyboardModifiers (*modifiers)(), Qt::MouseButtons (*buttons)())
{
    gModifiersQuery = modifiers;
    gButtonsQuery = buttons;
}

int DominantWheelDelta(const QPoint& delta)
{
    return std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
}

void SendMouseRelease(QWidget* widget, bool posted)
{
    if (!widget || Quitting())
        return;
    const QPointF global = QCursor::pos();
    const QPointF local = widget->mapFromGlobal(global);
    if (posted) {
        QCoreApplication::postEvent(widget,
                                    new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                    Qt::LeftButton, Qt::NoModifier,
                                                    QPointingDevice::primaryPointingDevice()));
        return;
    }
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                        QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(widget, &release);
}

void PostMouseMove(QObject* only, Qt::KeyboardModifiers modifiers)
{
    if (Quitting())
        return;
    const QPointF global = QCursor::pos();
    QWidget* target = QApplication::widgetAt(global.toPoint());
    if (!target || (only && only != target))
        return;
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseMove, target->mapFromGlobal(global), global,
                                                        Qt::NoButton, QGuiApplication::mouseButtons(), modifiers,
                                                        QPointingDevice::primaryPointingDevice()));
}

void SendHoverLeave(QWidget* widget)
{
    if (!widget || Quitting())
        return;
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(0, 0), QPointF(-2, -2),
                      QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(widget, &leave);
    widget->update();
}

void ClearHoverIfCursorOutside(QWidget* widget)
{
    if (!widget || Quitting() || !widget->testAttribute(Qt::WA_UnderMouse))
        return;
    const QRect screenRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    if (screenRect.contains(QCursor::pos()))
        return;
    widget->setAttribute(Qt::WA_UnderMouse, false);
    widget->update();
}

double CursorDevicePixelRatio()
{
    if (const QWidget* window = QApplication::topLevelAt(QCursor::pos()))
        return window->devicePixelRatioF();
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

int DoubleClickInterval()
{
    return QApplication::doubleClickInterval();
}

TMouseActionChance& InitMouseActionChance(TMouseActionChance& record, int button, int buttons, const QPoint& position,
                                          int modifiers)
{
    record.button = button;
    record.buttons = buttons;
    record.position = position;
    record.modifiers = modifiers;
    return record;
}

int SyntheticShortcutEventType()
{
    return TGuiApplication::syntheticShortcutEventType();
}

int DelegateEventType()
{
    return RegisterEventTypeOnce(gDelegateEventType);
}

int PopupEventType()
{
    return RegisterEventTypeOnce(gPopupEventType);
}

QKeySequence NumberKeySequence(int n, int finalKey)
{
    if (n < 1)
        return {};
    if (n < 10)
        return QKeySequence(Qt::Key_0 + n, finalKey);
    return QKeySequence(Qt::Key_0 + (n / 10) % 10, Qt::Key_0 + n % 10, finalKey);
}

void CreateNumberShortcuts(QWidget* parent, int count, int finalKey, std::function<void(int)> handler)
{
    for (int i = 1; i <= count; ++i) {
        auto* shortcut = new QShortcut(NumberKeySequence(i, finalKey), parent);
        shortcut->setContext(Qt::ApplicationShortcut);
        QObject::connect(shortcut, &QShortcut::activated, shortcut, [handler, i] {
            if (handler)
                handler(i - 1);
        });
    }
}

const QLoggingCategory& LogShortcutsCategory()
{
    return LogShortcuts();
}
