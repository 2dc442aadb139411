#include "lib.qtx/source/actions/shortcuts/key_names.h"

#include "lib.qtx/source/actions/application_services.h"
#include "lib.qtx/source/actions/shortcuts/keyboard_state.h"
#include "lib.qtx/source/application/framework_log_categories.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/rich_text.h"

#include "foundation/text/text_conversion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QMetaObject>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QWidget>

namespace {

struct TModifierName
{
    int32_t bit;
    const char* longName;
    const char* shortName;
    ActionServices::ECommonWord longWord;
    ActionServices::ECommonWord shortWord;
};

using ActionServices::ECommonWord;
constexpr TModifierName kNamedModifiers[] = {
    {kControlBit, "Control", "Ctrl", ECommonWord::ControlKey, ECommonWord::Ctrl},
    {kShiftBit, "Shift", "Shft", ECommonWord::ShiftKey, ECommonWord::Shft},
    {kAltBit, "Alternate", "Alt", ECommonWord::AlternateKey, ECommonWord::Alt},
    {kMetaBit, "Windows", "Win", ECommonWord::WindowsKey, ECommonWord::Win},
};

struct TSymbolKey
{
    char16_t symbol;
    int32_t key;
};

// Symbols some keyboards send for the navigation keys.
constexpr TSymbolKey kSymbolKeys[] = {
    {0x2190, Qt::Key_Left},
    {0x2191, Qt::Key_Up},
    {0x2192, Qt::Key_Right},
    {0x2193, Qt::Key_Down},
    {0x2196, Qt::Key_Home},
    {0x2198, Qt::Key_End},
    {0x21B5, Qt::Key_Return},
    {0x21DE, Qt::Key_PageUp},
    {0x21DF, Qt::Key_PageDown},
    {0x21E4, Qt::Key_Backtab},
    {0x21E5, Qt::Key_Tab},
    {0x2324, Qt::Key_Enter},
    {0x2326, Qt::Key_Delete},
    {0x232B, Qt::Key_Backspace},
    {0x238B, Qt::Key_Escape},
};

// Escape, Tab, Backtab, Backspace, Return, Enter, Delete and the navigation
// keys keep their code through normalisation.
bool KeepsItsCode(int32_t key)
{
    return (key >= Qt::Key_Escape && key <= Qt::Key_Enter) || key == Qt::Key_Delete
        || (key >= Qt::Key_Home && key <= Qt::Key_PageDown);
}

QString CombinationText(int32_t code)
{
    QString text;
    QDebug(&text).nospace() << QKeyCombination::fromCombined(code);
    return text;
}

bool IsLoneModifierOrLock(int key)
{
    return (key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock) || key == Qt::Key_unknown;
}

int32_t HeldModifierBits(Qt::KeyboardModifiers modifiers)
{
    return int32_t(modifiers.toInt()) & (kShiftBit | kControlBit | kAltBit | kMetaBit);
}

Qt::KeyboardModifiers ApplicationModifiers()
{
    if (const TGuiApplication* application = TheGuiApplication())
        return application->keyboardModifiers();
    return QGuiApplication::keyboardModifiers();
}

bool Only(int32_t held, int32_t bit)
{
    return held == bit;
}

} // namespace

QString GetKeyEventName(int32_t code, bool normalise, int32_t* normalisedCode)
{
    QString name = QKeySequence(code & ~kKeypadBit).toString(QKeySequence::NativeText);
    if (normalisedCode)
        *normalisedCode = code;
    if (normalise) {
        const QKeySequence parsed = QKeySequence::fromString(name, QKeySequence::NativeText);
        // Qt writes some text for any code; what it cannot read back is no key.
        if (parsed.isEmpty() || parsed[0].toCombined() == 0 || parsed[0].key() == Qt::Key_unknown) {
            qCInfo(LogShortcuts).noquote() << "GetKeyEventName: No Name" << CombinationText(code);
            return {};
        }
        const int32_t parsedCode = parsed[0].toCombined();
        if (normalisedCode && !KeepsItsCode(code & kKeyCodeMask) && parsedCode != code) {
            qCInfo(LogShortcuts).noquote() << "KeyEvent remapped from" << CombinationText(code) << "to"
                                           << CombinationText(parsedCode);
            *normalisedCode = parsedCode;
        }
    }
    if (!name.isEmpty() && (code & kKeypadBit))
        name += QLatin1String("-KP");
    return name;
}

QString GetModifierNames(int32_t modifiers, int style, bool translated)
{
    QStringList names;
    if (style == int(EModifierNameStyle::Short) || style == int(EModifierNameStyle::Long)) {
        const bool longNames = style == int(EModifierNameStyle::Long);
        for (const TModifierName& modifier : kNamedModifiers) {
            if (!(modifiers & modifier.bit))
                continue;
            if (translated)
                names.append(ActionServices::CommonWord(longNames ? modifier.longWord : modifier.shortWord));
            else
                names.append(QLatin1String(longNames ? modifier.longName : modifier.shortName));
        }
    }
    if (modifiers & kKeypadBit)
        names.append(QStringLiteral("Keypad"));
    if (modifiers & kGroupSwitchBit)
        names.append(QStringLiteral("GroupSwitch"));
    return names.join(QLatin1String(" | "));
}

QString DescribeKeyEvent(const QKeyEvent* event)
{
    if (!event)
        return {};
    QString modifiers = GetModifierNames(int32_t(event->modifiers().toInt()), int(EModifierNameStyle::Long), false);
    if (modifiers.isEmpty())
        modifiers = QStringLiteral("No Modifier");
    const int key = event->key();
    QString keyText;
    if (key < Qt::Key_Shift || key > Qt::Key_Alt) {
        keyText = QStringLiteral("Key: '%1' (%2)")
                      .arg(QKeySequence(key).toString(QKeySequence::PortableText))
                      .arg(key);
    }
    const QString native = QString::asprintf("0x%X, 0x%02X, 0x%02X", event->nativeModifiers(),
                                             event->nativeScanCode(), event->nativeVirtualKey());
    return modifiers + QStringLiteral(" + ") + keyText + QStringLiteral(" / ") + native;
}

int32_t NormaliseCaughtKey(const QKeyEvent* event, QString* name)
{
    if (name)
        name->clear();
    if (!event || event->type() != QEvent::KeyPress)
        return 0;
    const int key = event->key();
    if (IsLoneModifierOrLock(key))
        return 0;
    const bool logging = LogShortcuts().isInfoEnabled();
    if (logging) {
        qCInfo(LogShortcuts).noquote() << "KeyCatcher Before" << event->modifiers() << CombinationText(key)
                                       << event->text();
    }

    int32_t code = key;
    bool mapped = false;
    for (const TSymbolKey& symbol : kSymbolKeys) {
        if (key == symbol.symbol) {
            code = symbol.key;
            mapped = true;
            break;
        }
    }
    if (!mapped) {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        const QString text = event->text();
        // A character that needs Shift to be typed ("!") is stored without it.
        const bool keepsShift = text.isEmpty() || !text[0].isPrint() || text[0].isLetter() || text[0].isSpace();
        if ((modifiers & Qt::ShiftModifier) && keepsShift)
            code |= kShiftBit;
        code |= HeldModifierBits(modifiers) & ~kShiftBit;
    }

    int32_t stored = 0;
    const QString keyName = GetKeyEventName(code, true, &stored);
    if (logging) {
        qCInfo(LogShortcuts).noquote() << "KeyCatcher After" << event->modifiers() << CombinationText(stored)
                                       << event->text() << keyName;
    }
    if (keyName.isEmpty())
        return 0;
    if (name)
        *name = keyName;
    return stored;
}

QString GetHintKeyName(int32_t key)
{
    const QString symbol = ActionServices::NavigationKeySymbol(key & kKeyCodeMask);
    if (!symbol.isEmpty())
        return symbol;
    return HtmlBold(QKeySequence(key).toString(QKeySequence::PortableText));
}

QString FormatShortcutHint(const TShortcutHint& hint)
{
    const QColor descriptionColor = hint.state == 255 ? QColor(72, 255, 255)
        : hint.state == 0                             ? QColor(230, 230, 230)
                                                      : QColor(0, 239, 1);
    return ActionServices::HtmlFontColor(GetHintKeyName(hint.key), QColor(255, 173, 0)) + NonBreakingSpaces(1)
        + u':' + NonBreakingSpaces(2) + ActionServices::HtmlFontColor(HtmlBold(hint.description), descriptionColor);
}

QString FormatShortcutHints(const QList<TShortcutHint>& hints)
{
    if (hints.isEmpty())
        return {};
    QString text = ActionServices::HtmlFontColor(HtmlBold(QCoreApplication::translate("UI", "SHORTCUTS")),
                                                 QColor(192, 192, 192))
        + NonBreakingSpaces(3);
    for (qsizetype i = 0; i < hints.size(); ++i) {
        if (i > 0)
            text += NonBreakingSpaces(4);
        text += FormatShortcutHint(hints[i]);
    }
    return text;
}

bool ForwardReturnKey(QWidget* widget)
{
    QObject* owner = ActionServices::FindSlotOwner(widget, "_bp_userHasPressedReturn()");
    if (!owner)
        return false;
    QMetaObject::invokeMethod(owner, "_bp_userHasPressedReturn", Qt::DirectConnection);
    return true;
}

void PostRemappedKeyEvent(QWidget*)
{
    // No key is remapped.
}

bool IsScrollLockOn()
{
    return ScrollLockIndicatorOn();
}

bool IsControlHeld()
{
    return ApplicationModifiers() & Qt::ControlModifier;
}

bool IsControlHeldNow()
{
    return PhysicalKeyboardModifiers() & Qt::ControlModifier;
}

bool IsOnlyControlHeldNow()
{
    return Only(HeldModifierBits(PhysicalKeyboardModifiers()), kControlBit);
}

bool IsOnlyControlHeld()
{
    return Only(HeldModifierBits(ApplicationModifiers()), kControlBit);
}

bool IsShiftHeld()
{
    return ApplicationModifiers() & Qt::ShiftModifier;
}

bool IsShiftHeldNow()
{
    return PhysicalKeyboardModifiers() & Qt::ShiftModifier;
}

bool IsOnlyShiftHeldNow()
{
    return Only(HeldModifierBits(PhysicalKeyboardModifiers()), kShiftBit);
}

bool IsOnlyShiftHeld()
{
    return Only(HeldModifierBits(ApplicationModifiers()), kShiftBit);
}

bool IsAltHeld()
{
    return ApplicationModifiers() & Qt::AltModifier;
}

bool IsOnlyAltHeld()
{
    return Only(HeldModifierBits(ApplicationModifiers()), kAltBit);
}

bool IsOnlyAltHeldNow()
{
    return Only(HeldModifierBits(PhysicalKeyboardModifiers()), kAltBit);
}

bool IsShiftControlHeld()
{
    const Qt::KeyboardModifiers held = ApplicationModifiers();
    return (held & Qt::ShiftModifier) && (held & Qt::ControlModifier);
}

bool IsShiftAltHeld()
{
    const Qt::KeyboardModifiers held = ApplicationModifiers();
    return (held & Qt::ShiftModifier) && (held & Qt::AltModifier);
}

bool HasModifier(int32_t code)
{
    return code & (kShiftBit | kControlBit | kAltBit | kMetaBit);
}
