#pragma once

// The names of keys and modifiers as menus, the shortcut dialogs and the
// hint bar of the mouse tools show them; the normalisation of a caught key
// press into the code a shortcut stores; the description of key events for
// the "Log.Shortcuts" category; and the modifier queries that tools and
// views ask many times. Main thread only.

#include "lib.qtx/source/actions/action_key.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/qnamespace.h>

#include <cstdint>

class QKeyEvent;
class QWidget;

// Modifier bits of a key code (Qt's values).
constexpr int32_t kShiftBit = 0x02000000;
constexpr int32_t kControlBit = 0x04000000;
constexpr int32_t kAltBit = 0x08000000;
constexpr int32_t kMetaBit = 0x10000000;
constexpr int32_t kKeypadBit = 0x20000000;
constexpr int32_t kGroupSwitchBit = 0x40000000;
constexpr int32_t kKeyCodeMask = 0x01FFFFFF;

enum class EModifierNameStyle {
    Short = 0,
    Long = 1,
};

// The native name of one stroke, "-KP" appended for a keypad key. With
// normalise, the name is parsed back and the out code receives the code of
// what it names (keys Qt cannot name give an empty name).
QString GetKeyEventName(int32_t code, bool normalise, int32_t* normalisedCode);
// Control, Shift, Alt, Meta, Keypad, GroupSwitch, joined with " | "; the
// first four have no name in any other style.
QString GetModifierNames(int32_t modifiers, int style, bool translated);
QString DescribeKeyEvent(const QKeyEvent* event);
// The code a key catcher stores for a key press, 0 when the key cannot be a
// stroke; the name the catcher shows goes to name when given.
int32_t NormaliseCaughtKey(const QKeyEvent* event, QString* name = nullptr);

// One hint of the mouse tools' hint bar: a key, what it does, and a state
// (255 an offer, 0 off, any other on).
struct TShortcutHint
{
    int32_t key = 0;
    QString description;
    uint8_t state = 255;
};
QString GetHintKeyName(int32_t key);
QString FormatShortcutHint(const TShortcutHint& hint);
QString FormatShortcutHints(const QList<TShortcutHint>& hints);

// Invokes "_bp_userHasPressedReturn()" on the first object from the widget
// upwards that offers it; false when none does.
bool ForwardReturnKey(QWidget* widget);
// The application's key-press hook: no key is remapped.
void PostRemappedKeyEvent(QWidget* widget);

// Application state: the modifiers of the last input event as the
// application keeps them. Keyboard state ("Now"): the keys held at the
// moment of the call. "Only": exactly that one of Shift, Control, Alt, Meta.
bool IsScrollLockOn();
bool IsControlHeld();
bool IsControlHeldNow();
bool IsOnlyControlHeldNow();
bool IsOnlyControlHeld();
bool IsShiftHeld();
bool IsShiftHeldNow();
bool IsOnlyShiftHeldNow();
bool IsOnlyShiftHeld();
bool IsAltHeld();
bool IsOnlyAltHeld();
bool IsOnlyAltHeldNow();
bool IsShiftControlHeld();
bool IsShiftAltHeld();
// The code carries Shift, Control, Alt or Meta.
bool HasModifier(int32_t code);
