#include "lib.qtx/source/actions/shortcuts/key_names.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

namespace {

TEST(KeyNames, SequencesAndTheirNames)
{
    struct TCase
    {
        int32_t code;
        const char* name;
    };
    const TCase cases[] = {
        {kControlBit | Qt::Key_S, "Ctrl+S"},
        {kControlBit | kShiftBit | Qt::Key_S, "Ctrl+Shift+S"},
        {kShiftBit | Qt::Key_F1, "Shift+F1"},
        {kAltBit | Qt::Key_Left, "Alt+Left"},
        {kMetaBit | Qt::Key_Escape, "Meta+Esc"},
        {Qt::Key_Space, "Space"},
        {Qt::Key_Backspace, "Backspace"},
        {Qt::Key_Comma, ","},
        {Qt::Key_Asterisk, "*"},
        {Qt::Key_0, "0"},
        {Qt::Key_F6, "F6"},
        {kKeypadBit | Qt::Key_5, "5-KP"},
        {kKeypadBit | kControlBit | Qt::Key_Plus, "Ctrl++-KP"},
        {0, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetKeyEventName(c.code, false, nullptr), QString::fromUtf8(c.name));
        int32_t normalised = -1;
        GetKeyEventName(c.code & ~kKeypadBit, true, &normalised);
        if (c.code != 0) {
            EXPECT_EQ(normalised, c.code & ~kKeypadBit) << "a named key keeps its code";
        }
    }
}

TEST(KeyNames, KeysWithoutNameAreNotAllowed)
{
    // Qt writes a name for any code, but one it cannot read back is no key.
    int32_t normalised = 0;
    EXPECT_TRUE(GetKeyEventName(0x01F00000, true, &normalised).isEmpty());
    const QKeyEvent press(QEvent::KeyPress, 0x01F00000, Qt::NoModifier);
    EXPECT_EQ(NormaliseCaughtKey(&press), 0);
}

TEST(KeyNames, ShortcutTextsOfCommands)
{
    ClearKeyShortcuts();
    TKeyShortcut two("ActKnTwo");
    two.keys = {kControlBit | Qt::Key_K, kControlBit | Qt::Key_D, 0, 0};
    StoreKeyShortcut(two);
    EXPECT_EQ(GetKeyShortcutText("ActKnTwo"), "Ctrl+K then Ctrl+D");
    EXPECT_TRUE(GetKeyShortcutText("ActKnNone").isEmpty());
    ClearKeyShortcuts();
}

TEST(KeyNames, ModifierNames)
{
    struct TCase
    {
        int32_t modifiers;
        int style;
        const char* names;
    };
    const TCase cases[] = {
        {kControlBit | kAltBit, 1, "Control | Alternate"},
        {kControlBit | kAltBit, 0, "Ctrl | Alt"},
        {kMetaBit | kShiftBit | kControlBit, 1, "Control | Shift | Windows"},
        {kShiftBit, 0, "Shft"},
        {kKeypadBit | kShiftBit, 1, "Shift | Keypad"},
        {kControlBit | kGroupSwitchBit, 2, "GroupSwitch"},
        {0, 1, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GetModifierNames(c.modifiers, c.style, false), QLatin1String(c.names)) << c.names;
    // Without a translator the translated names are the common words.
    EXPECT_EQ(GetModifierNames(kControlBit | kMetaBit, 1, true), "Control Key | Super Key");
    EXPECT_EQ(GetModifierNames(kShiftBit | kAltBit, 0, true), "Shft | Alt");
}

TEST(KeyNames, CaughtKeysAreNormalised)
{
    struct TCase
    {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        int32_t stored;
    };
    const TCase cases[] = {
        {"Shift+A keeps Shift", Qt::Key_A, Qt::ShiftModifier, "A", kShiftBit | Qt::Key_A},
        {"a shifted character drops it", Qt::Key_Exclam, Qt::ShiftModifier, "!", Qt::Key_Exclam},
        {"Shift+Space keeps it", Qt::Key_Space, Qt::ShiftModifier, " ", kShiftBit | Qt::Key_Space},
        {"Shift+F5 keeps it", Qt::Key_F5, Qt::ShiftModifier, "", kShiftBit | Qt::Key_F5},
        {"Control and Alt stay", Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, "",
         kControlBit | kAltBit | Qt::Key_B},
        {"the keypad is dropped", Qt::Key_7, Qt::KeypadModifier, "7", Qt::Key_7},
        {"only Control", Qt::Key_Control, Qt::ControlModifier, "", 0},
        {"only Caps Lock", Qt::Key_CapsLock, Qt::NoModifier, "", 0},
        {"an unknown key", Qt::Key_unknown, Qt::NoModifier, "", 0},
        {"an arrow symbol", 0x2190, Qt::ShiftModifier, QString(QChar(0x2190)), Qt::Key_Left},
        {"an erase symbol", 0x232B, Qt::ControlModifier, QString(QChar(0x232B)), Qt::Key_Backspace},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        QString name;
        EXPECT_EQ(NormaliseCaughtKey(&press, &name), c.stored);
        EXPECT_EQ(name.isEmpty(), c.stored == 0);
    }
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(NormaliseCaughtKey(&release), 0) << "only presses count";
}

TEST(KeyNames, KeyEventsDescribedForTheLog)
{
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, 0x27, 0x53, 0x5,
                          QStringLiteral("S"));
    EXPECT_EQ(DescribeKeyEvent(&press), "Control | Shift + Key: 'S' (83) / 0x5, 0x27, 0x53");
    // Qt adds the modifier of a modifier key's own press to the event.
    const QKeyEvent modifier(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 0x32, 0xFFE1, 0);
    EXPECT_EQ(DescribeKeyEvent(&modifier), "Shift +  / 0x0, 0x32, 0xFFE1") << "no key part for a modifier key";
    const QKeyEvent plain(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier, 0x44, 0xFFBF, 0);
    EXPECT_EQ(DescribeKeyEvent(&plain), "No Modifier + Key: 'F2' (16777265) / 0x0, 0x44, 0xFFBF");
}

TEST(KeyNames, HintBar)
{
    EXPECT_EQ(GetHintKeyName(Qt::Key_Left), QString(QChar(0x2B60)));
    EXPECT_EQ(GetHintKeyName(Qt::Key_PageDown), QString(QChar(0x2B7D)));
    EXPECT_EQ(GetHintKeyName(Qt::Key_Shift), "<b>Shift</b>");
    const QString nbsp(QChar(0x00A0));
    EXPECT_EQ(FormatShortcutHint({Qt::Key_Alt, QStringLiteral("Snap"), 0}),
              "<font color=#ffad00><b>Alt</b></font>" + nbsp + ":" + nbsp + nbsp
                  + "<font color=#e6e6e6><b>Snap</b></font>");
    EXPECT_TRUE(FormatShortcutHint({Qt::Key_Alt, QStringLiteral("x"), 255}).contains("#48ffff"));
    EXPECT_TRUE(FormatShortcutHint({Qt::Key_Alt, QStringLiteral("x"), 1}).contains("#00ef01"));
    EXPECT_TRUE(FormatShortcutHints({}).isEmpty());
    const QString two = FormatShortcutHints({{Qt::Key_Alt, "a", 0}, {Qt::Key_Shift, "b", 0}});
    EXPECT_TRUE(two.startsWith("<font color=#c0c0c0><b>SHORTCUTS</b></font>" + nbsp + nbsp + nbsp));
    EXPECT_TRUE(two.contains("</font>" + nbsp + nbsp + nbsp + nbsp + "<font color=#ffad00><b>Shift"));
}

TEST(KeyNames, ModifierCodes)
{
    EXPECT_TRUE(HasModifier(kControlBit | Qt::Key_A));
    EXPECT_TRUE(HasModifier(kMetaBit | Qt::Key_A));
    EXPECT_FALSE(HasModifier(kKeypadBit | Qt::Key_A));
    EXPECT_FALSE(HasModifier(Qt::Key_A));
}

class TReturnReceiver : public QWidget
{
    Q_OBJECT

public:
    int presses = 0;

public slots:
    void _bp_userHasPressedReturn() { ++presses; }
};

TEST(KeyNames, ReturnIsForwardedUpwards)
{
    TReturnReceiver receiver;
    QWidget middle(&receiver);
    QWidget leaf(&middle);
    EXPECT_TRUE(ForwardReturnKey(&leaf));
    EXPECT_EQ(receiver.presses, 1);
    QWidget alone;
    EXPECT_FALSE(ForwardReturnKey(&alone));
    EXPECT_FALSE(ForwardReturnKey(nullptr));
}

TEST(KeyNames, ScrollLockIsOffWithoutAnXServer)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "the X server's indicator decides";
    EXPECT_FALSE(IsScrollLockOn());
}

} // namespace

#include "key_names_test.moc"
