#include "lib.qtx/source/actions/shortcuts/keyboard_state.h"

#include <QtGui/QGuiApplication>

#if __has_include(<X11/XKBlib.h>) && __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#if QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#define KZ_KEYBOARD_STATE_X11 1
#endif
#endif

bool ScrollLockIndicatorOn()
{
#ifdef KZ_KEYBOARD_STATE_X11
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    const Atom indicator = XInternAtom(display, "Scroll Lock", True);
    Bool on = False;
    if (indicator == None || !XkbGetNamedIndicator(display, indicator, nullptr, &on, nullptr, nullptr))
        return false;
    return on;
#else
    return false;
#endif
}

Qt::KeyboardModifiers PhysicalKeyboardModifiers()
{
    constexpr Qt::KeyboardModifiers held =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    return QGuiApplication::queryKeyboardModifiers() & held;
}
