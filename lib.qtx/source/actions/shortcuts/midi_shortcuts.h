#pragma once

// MIDI shortcuts: a command can be triggered by a sequence of up to three
// MIDI messages. The triggers live in one process-wide table of
// TMidiShortcut entries, stored in "Preferences/MidiControl.dat", and reach
// the commands through Qt's shortcut machinery: every trigger becomes a
// pseudo key sequence of the command's action, and the application turns
// an incoming message into a key press of the same pseudo code.
//
// An event code holds a MIDI short message: status in bits 0 to 7, data
// bytes in bits 8 to 15 and 16 to 23; 0 is no event. Main thread only.

#include "lib.qtx/source/actions/action_key.h"

#include "foundation/containers/flex_hash_map.h"

#include <QtCore/QObject>

#include <array>
#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;

// The translation context of the MIDI texts.
class Midi : public QObject
{
    Q_OBJECT
};

// The message in the key bits with Shift, Control, Alt, Meta, Keypad and
// bit 24 set: a combination no keyboard produces.
constexpr int32_t kMidiPseudoKeyBits = 0x1F000000;
constexpr int32_t MidiPseudoKeyCode(int32_t event)
{
    return (event & 0x00FFFFFF) | kMidiPseudoKeyBits;
}

class TMidiShortcut : public THashableElement
{
public:
    TMidiShortcut() = default;
    explicit TMidiShortcut(const TActionKey& key);
    TMidiShortcut(const TMidiShortcut& other);
    TMidiShortcut& operator=(const TMidiShortcut& other);
    ~TMidiShortcut() override;

    bool hasEvent() const { return events[0] != 0; }

    int32_t obj_compare(const TObject& other, int64_t context) const override;
    TObject* obj_createClone(int64_t context) const override;
    uint64_t obj_getHashedValue() const override;
    bool obj_isStorable() const override { return hasEvent(); }
    void obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const override;
    bool obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key) override;

    TActionKey actionKey;
    std::array<int32_t, 3> events{};
};

bool FindMidiShortcut(const TActionKey& key, TMidiShortcut& out);
bool StoreMidiShortcut(const TMidiShortcut& candidate);
bool RemoveMidiShortcut(const TActionKey& key);
// The first other command with the same three events in an overlapping
// context, or empty.
TActionKey FindMidiShortcutConflict(const TMidiShortcut& candidate);
// "Note On C3 Channel 1"; empty for 0.
QString GetMidiEventName(int32_t code);
// The names of the command's events, joined with ", ".
QString GetMidiShortcutText(const TActionKey& key);
void SaveMidiShortcuts();
QList<TMidiShortcut> AllMidiShortcuts();
void ClearMidiShortcuts();

void ReadMidiShortcuts(TArchiveDeserializer& reader);
void WriteMidiShortcuts(TArchiveSerializer& writer);
