#pragma once

// Key shortcuts: every command can be reached by a sequence of up to four
// key strokes. The factory sequences come from the descriptor tables; what
// the user changed lives in one process-wide table of TKeyShortcut entries
// keyed by command key, stored in "Preferences/KeyShortcuts.dat". Factory
// entries join the table lazily, when the command's action is built.
//
// Key codes are Qt key combinations: the key in bits 0 to 24, Shift
// 0x02000000, Control 0x04000000, Alt 0x08000000, Meta 0x10000000, Keypad
// 0x20000000; 0 means no stroke. Main thread only.

#include "lib.qtx/source/actions/action_key.h"

#include "foundation/containers/flex_hash_map.h"

#include <QtCore/QObject>
#include <QtGui/QKeySequence>

#include <array>
#include <cstdint>
#include <functional>

class QWidget;
class TArchiveDeserializer;
class TArchiveSerializer;

class TKeyShortcut : public THashableElement
{
public:
    TKeyShortcut() = default;
    explicit TKeyShortcut(const TActionKey& key);
    TKeyShortcut(const TKeyShortcut& other);
    TKeyShortcut& operator=(const TKeyShortcut& other);
    ~TKeyShortcut() override;

    bool hasStroke() const { return keys[0] != 0; }
    bool sameKeys(const TKeyShortcut& other) const { return keys == other.keys; }
    // The strokes up to the first 0; empty without one.
    QKeySequence sequence() const;

    // By command key.
    int32_t obj_compare(const TObject& other, int64_t context) const override;
    TObject* obj_createClone(int64_t context) const override;
    uint64_t obj_getHashedValue() const override;
    // Written only when editable and either changed from the factory
    // sequence or without stroke while the command has factory codes.
    bool obj_isStorable() const override;
    void obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const override;
    bool obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key) override;

    TActionKey actionKey;
    std::array<int32_t, 4> keys{};
    bool isFactoryDefault = false;
    bool isEditable = true;
};

bool FindKeyShortcut(const TActionKey& key, TKeyShortcut& out);
// True when the table changed.
bool StoreKeyShortcut(const TKeyShortcut& candidate);
// True when the command had an entry; a factory entry stays without strokes.
bool RemoveKeyShortcut(const TActionKey& key);
bool HasFactoryKeyShortcut(const TActionKey& key);
void MarkFactoryKeyShortcut(const TActionKey& key);
// Enters the factory entry; false (codes 0) when the first code is 0.
bool RegisterFactoryKeyShortcut(const TActionKey& key, const std::array<int32_t, 4>& defaults, bool editable,
                                std::array<int32_t, 4>& codes);
bool ResetKeyShortcutToFactory(const TActionKey& key);
// The first other command that uses the same four codes in an overlapping
// context (commands whose actions are not built yet count with their
// default keys); empty when none. Editable receives that command's flag.
TActionKey FindKeyShortcutConflict(const TKeyShortcut& candidate, bool* editable = nullptr);
// True when an entry exists; without one editable is true, factory false.
bool GetKeyShortcutFlags(const TActionKey& key, bool* editable, bool* factory);
QString GetKeyShortcutText(const TActionKey& key);
void SaveKeyShortcuts();
// Bit 0 the key shortcuts, bit 1 the keyword list, bit 2 the MIDI shortcuts.
void SaveChangedShortcuts(int changeMask);
// Triggers the first enabled TAction of the window or of its child widgets
// (depth first) that lists the sequence among its shortcuts.
bool TriggerShortcutInWindow(const QKeySequence& sequence, QWidget* window);
// Every entry in table order (for the dialogs and the tests).
QList<TKeyShortcut> AllKeyShortcuts();
// Empties the table; the record of commands with factory codes stays.
void ClearKeyShortcuts();

// The group's callbacks: the table as an object list in the section "sta".
void ReadKeyShortcuts(TArchiveDeserializer& reader);
void WriteKeyShortcuts(TArchiveSerializer& writer);

// Claims one key (Return) for a widget before any global shortcut sees it:
// installed as an event filter, it accepts the shortcut override of that
// key and calls the callback on its press.
class TShortcutWithOverride : public QObject
{
    Q_OBJECT

public:
    TShortcutWithOverride(QObject* parent, std::function<void()> callback);
    int key() const { return m_key; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_callback;
    int m_key = 0x01000004;
};
