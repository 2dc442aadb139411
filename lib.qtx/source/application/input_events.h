#pragma once

// The physical keyboard and mouse state, synthetic mouse and hover events,
// the program's custom event types and numbered shortcuts. Main thread only
// (the event types and the logging category may be asked for anywhere).

#include <QtCore/QPoint>
#include <QtCore/qnamespace.h>
#include <QtGui/QKeySequence>

#include <functional>

class QLoggingCategory;
class QObject;
class QWidget;

// The modifier keys and mouse buttons held down now, from the platform.
// Tests put their own state in.
Qt::KeyboardModifiers GetAsyncKeyboardModifiers();
Qt::MouseButtons GetAsyncMouseButtons();
void SetPhysicalInputQuery(Qt::KeyboardModifiers (*modifiers)(), Qt::MouseButtons (*buttons)());

// The component of the larger magnitude; the vertical one when equal.
int DominantWheelDelta(const QPoint& delta);

// None of these four does anything while the application quits.
// A left-button release at the cursor, posted or sent at once.
void SendMouseRelease(QWidget* widget, bool posted);
// A move at the cursor, posted to the widget under it (only to that one
// when given).
void PostMouseMove(QObject* only, Qt::KeyboardModifiers modifiers);
void SendHoverLeave(QWidget* widget);
// The widget loses its under-mouse state when the cursor is outside it.
void ClearHoverIfCursorOutside(QWidget* widget);

// Of the top-level window under the cursor, else the application's.
double CursorDevicePixelRatio();
int DoubleClickInterval();

// What the mouse-action framework's chance event copies.
struct TMouseActionChance
{
    int button = 0;
    int buttons = 0;
    QPoint position;
    int modifiers = 0;
};
TMouseActionChance& InitMouseActionChance(TMouseActionChance& record, int button, int buttons, const QPoint& position,
                                          int modifiers);

// Custom event types, registered once each.
int SyntheticShortcutEventType();
int DelegateEventType();
int PopupEventType();

// The digit key(s) of n (1 to 99), then finalKey; empty below 1.
QKeySequence NumberKeySequence(int n, int finalKey);
// Application-wide shortcuts 1..count on NumberKeySequence; each calls the
// handler with its index from 0.
void CreateNumberShortcuts(QWidget* parent, int count, int finalKey, std::function<void(int)> handler);
// "Log.Shortcuts" (warnings and above by default).
const QLoggingCategory& LogShortcutsCategory();
