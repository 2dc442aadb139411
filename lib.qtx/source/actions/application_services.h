#pragma once

// Services of the application framework (and two small text and search
// functions) that the actions need, behind this one interface: most forward
// to the framework (rich text, shortcut hints, common words, the
// translator's tokens); the others are kept here until their owner provides
// them. The answers follow the running TGuiApplication where there is one
// and are neutral without it. Main thread only.

#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>

class QAction;
class QObject;
class QWidget;

namespace ActionServices {

// Whether the short "ON"/"OFF" corner messages of toggled commands show.
bool TemporaryMessagesEnabled();
void SetTemporaryMessagesEnabled(bool enabled);
// The tool-tip delay preference in ms; -1 never. Above 0: tool tips on.
int ToolTipDelay();
void SetToolTipDelay(int milliseconds);

// Whether commands of the two contexts can compete for one shortcut: the
// GUI application decides; without one, equal contexts only.
bool ActionContextsOverlap(uint32_t a, uint32_t b);
// The GUI application's main window, or null.
QWidget* ApplicationMainWindow();

// A short message at the bottom-right corner of the main window's work
// area; nothing without one.
void ShowCornerMessage(const QString& text);
// The application's temporary information and option messages; nothing
// without a GUI application.
void ShowTempInfo(const QString& text, int durationMs);
void ShowTempOption(bool activated);

// "Shortcut:", three no-break spaces and the action's key sequence in bold;
// empty without one.
QString ShortcutHintText(const QAction* action);
// Lines that begin with "- " or "* " become the items of a bullet list;
// other text is left as it is.
QString HtmlBulletList(const QString& text);
QString HtmlFontColor(const QString& text, const QColor& color);
// The arrow symbol of a navigation key between prefix and suffix; empty for
// other keys.
QString NavigationKeySymbol(int key, const QString& prefix = {}, const QString& suffix = {});
// The separator between two strokes of a sequence: the translator's
// expansion of "$then$", a blank, the word "then" and a blank.
QString ThenSeparator();
// The translated names of the modifier keys (context "Common").
enum class ECommonWord {
    ControlKey,
    WindowsKey,
    AlternateKey,
    ShiftKey,
    Ctrl,
    Win,
    Alt,
    Shft,
};
QString CommonWord(ECommonWord word);

// From the object upwards, the first that offers the slot (normalised
// signature, "_name()"); null when none does.
QObject* FindSlotOwner(QObject* from, const char* signature);

} // namespace ActionServices
