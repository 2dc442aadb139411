#pragma once

// "Shortcut Definitions": the ways of reaching one command - its key
// sequence of up to four strokes, its keyword, its MIDI trigger of up to
// three events and (as a group only) a mouse gesture. Main thread only.

#include "lib.qtx/source/actions/action_key.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"
#include "lib.qtx/source/actions/shortcuts/midi_shortcuts.h"
#include "lib.qtx/source/dialogs/base/dialog.h"

#include <array>

class AMidiInputHandler;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TActionRegistry;
class TKeyCatcher;
class TMidiCatcher;

// Bits of the sections of the dialog and of its change and found masks.
enum EShortcutSection : int {
    ShortcutKeys = 0x1,
    ShortcutKeyword = 0x2,
    ShortcutMidi = 0x4,
    ShortcutMouseGesture = 0x8,
};

class TShortcutsDialog : public TDialog
{
    Q_OBJECT

public:
    // strictConflicts 0 lets a key or MIDI conflict stand; foundMask (may be
    // null) receives a bit for each kind that already had an assignment.
    TShortcutsDialog(QWidget* parent, const QString& titleSuffix, TActionRegistry* registry, int strictConflicts,
                     int sections, int focusSection, const TActionKey& commandKey, int* foundMask,
                     AMidiInputHandler* midiSource);
    ~TShortcutsDialog() override;

    // The kinds changed when the dialog closed with OK.
    int changedMask() const { return changed; }
    int shownSections() const { return sections; }

    void accept() override;
    void done(int result) override;

    TActionKey commandKey;
    int sections = 0;
    int changed = 0;
    TActionKey keyConflictToRemove;
    TActionKey midiConflictToRemove;
    TActionKey keywordConflictToRemove;
    TKeyShortcut foundKeys;
    TMidiShortcut foundMidi;
    QString foundKeyword;
    int* foundMask = nullptr;
    TActionRegistry* registry = nullptr;
    int strictConflicts = 0;
    AMidiInputHandler* midiSource = nullptr;

private slots:
    void _ClearKeyEvents();
    void _ClearMidiEvents();
    void _KeyEvent();
    void _MidiEvent();
    void _KeywordEvent(const QString& text, const TActionKey& key);

private:
    void buildForm();
    void setupKeySection(int focusSection);
    void setupMidiSection(int focusSection, bool keysTookFocus);
    void setupKeywordSection(int focusSection);
    TKeyShortcut keyCandidate() const;
    TMidiShortcut midiCandidate() const;
    // kind 3: another command; 4: remote control. Returns the other key.
    TActionKey midiConflict(int* kind, QString* name) const;
    void showUsedBy(QLabel* label, const TActionKey& other, int kind, bool hardwired, const QString& name);
    QString otherText(const TActionKey& other, bool hardwired) const;

    QGroupBox* m_commandBarBox = nullptr;
    QComboBox* m_commandBarCombo = nullptr;
    QGroupBox* m_keyGroupBox = nullptr;
    std::array<QLabel*, 4> m_keyLabels{};
    std::array<TKeyCatcher*, 4> m_keys{};
    QPushButton* m_clearKeys = nullptr;
    QLabel* m_keyUsedBy = nullptr;
    QGroupBox* m_keywordGroupBox = nullptr;
    QLineEdit* m_keyword = nullptr;
    QLabel* m_keywordUsedBy = nullptr;
    QGroupBox* m_midiGroupBox = nullptr;
    std::array<QLabel*, 3> m_midiLabels{};
    std::array<TMidiCatcher*, 3> m_midiEvents{};
    QPushButton* m_midiTest = nullptr;
    QPushButton* m_clearMidiEvents = nullptr;
    QLabel* m_midiEventUsedBy = nullptr;
    QGroupBox* m_mouseGestureGroupBox = nullptr;
    QComboBox* m_mouseGestures = nullptr;
    QLabel* m_mouseGestureUsedBy = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

// Runs the dialog modally for one command and returns the kinds it changed
// (bit 0 keys, bit 1 keyword, bit 2 MIDI) for SaveChangedShortcuts.
int EditShortcuts(QWidget* parent, const QString& titleSuffix, TActionRegistry* registry, int strictConflicts,
                  int sections, int focusSection, const TActionKey& commandKey, int* foundMask);
