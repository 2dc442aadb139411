#pragma once

// The keyboard as the operating system sees it at the moment of the call,
// not as the last input event left it. On X11 (the xcb platform) the
// server is asked; elsewhere the Scroll Lock state is unknown (false) and
// the modifiers are those Qt last saw.

#include <QtCore/qnamespace.h>

bool ScrollLockIndicatorOn();
// Shift, Control, Alt and Meta (the Super key) only.
Qt::KeyboardModifiers PhysicalKeyboardModifiers();
