#include "lib.qtx/source/actions/shortcuts/midi_shortcuts.h"

#include "lib.qtx/source/actions/application_services.h"
#include "lib.qtx/source/actions/command_descriptor.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/numbers/midi_note_text.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>

#include <cstring>

namespace {

constexpr int kMidiTableBuckets = 100;

TObject* MakeMidiShortcut(const TAny&, int32_t, const char*)
{
    return new TMidiShortcut;
}

TFlexHashMap<TMidiShortcut>& MidiTable()
{
    static TFlexHashMap<TMidiShortcut> table(kMidiTableBuckets, 1, &MakeMidiShortcut);
    return table;
}

void ReadMidiShortcutGroup(TArchiveDeserializer& reader)
{
    ReadMidiShortcuts(reader);
}

TAutoSetting& MidiShortcutsGroup()
{
    static TAutoSetting group(102, "MidiShortcuts", &ReadMidiShortcutGroup, &WriteMidiShortcuts, "MidiControl",
                              QStringLiteral("Preferences/MidiControl.dat"), "MIDI control",
                              TAutoSetting::LoadAtStart | TAutoSetting::SaveAtExit | TAutoSetting::BinaryFile);
    return group;
}

[[maybe_unused]] TAutoSetting& gMidiShortcutsGroup = MidiShortcutsGroup();

TMidiShortcut* FindMidiEntry(const TActionKey& key)
{
    const TMidiShortcut probe(key);
    return MidiTable().find(probe);
}

QString MidiTr(const char* text)
{
    return QCoreApplication::translate("Midi", text);
}

void RemoveMidiDuplicates()
{
    TFlexHashMap<TMidiShortcut>& table = MidiTable();
    QSet<TActionKey> seen;
    for (TMidiShortcut* entry = table.firstMember(); entry;) {
        TMidiShortcut* next = TFlexHashMap<TMidiShortcut>::nextMember(entry);
        if (entry->actionKey.isEmpty() || !entry->hasEvent() || seen.contains(entry->actionKey))
            table.removeAndDelete(entry);
        else
            seen.insert(entry->actionKey);
        entry = next;
    }
}

} // namespace

// ---------------------------------------------------------------- TMidiShortcut

TMidiShortcut::TMidiShortcut(const TActionKey& key)
    : actionKey(key)
{
}

TMidiShortcut::TMidiShortcut(const TMidiShortcut& other)
    : THashableElement()
    , actionKey(other.actionKey)
    , events(other.events)
{
}

TMidiShortcut& TMidiShortcut::operator=(const TMidiShortcut& other)
{
    actionKey = other.actionKey;
    events = other.events;
    return *this;
}

TMidiShortcut::~TMidiShortcut() = default;

int32_t TMidiShortcut::obj_compare(const TObject& other, int64_t) const
{
    return std::strcmp(actionKey.constData(), static_cast<const TMidiShortcut&>(other).actionKey.constData());
}

TObject* TMidiShortcut::obj_createClone(int64_t) const
{
    return new TMidiShortcut(*this);
}

uint64_t TMidiShortcut::obj_getHashedValue() const
{
    return qHash(actionKey, 0);
}

void TMidiShortcut::obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    const TArchiveWriteSection section(writer, key);
    writer.writeString(QString::fromUtf8(actionKey), "akn");
    for (int i = 0; i < 3; ++i)
        writer.writeInt(events[i], TArchiveKey("ev", i));
}

bool TMidiShortcut::obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    actionKey = reader.readString(QString::fromUtf8(actionKey), "akn").toUtf8();
    for (int i = 0; i < 3; ++i)
        events[i] = reader.readInt(0, TArchiveKey("ev", i));
    // Events are packed from the first.
    for (int i = 1; i < 3; ++i) {
        if (events[i - 1] == 0)
            events[i] = 0;
    }
    return true;
}

// ---------------------------------------------------------------- the table

bool FindMidiShortcut(const TActionKey& key, TMidiShortcut& out)
{
    const TMidiShortcut* entry = FindMidiEntry(key);
    if (!entry)
        return false;
    out = *entry;
    return true;
}

bool StoreMidiShortcut(const TMidiShortcut& candidate)
{
    TMidiShortcut* entry = FindMidiEntry(candidate.actionKey);
    if (entry) {
        if (!candidate.hasEvent()) {
            MidiTable().removeAndDelete(entry);
        } else {
            if (candidate.events == entry->events)
                return false;
            *entry = candidate;
        }
        MidiShortcutsGroup().modified = true;
        return true;
    }
    if (!candidate.hasEvent())
        return false;
    MidiTable().insert(new TMidiShortcut(candidate));
    MidiShortcutsGroup().modified = true;
    return true;
}

bool RemoveMidiShortcut(const TActionKey& key)
{
    TMidiShortcut* entry = FindMidiEntry(key);
    if (!entry)
        return false;
    MidiTable().removeAndDelete(entry);
    MidiShortcutsGroup().modified = true;
    return true;
}

TActionKey FindMidiShortcutConflict(const TMidiShortcut& candidate)
{
    if (candidate.events == std::array<int32_t, 3>{})
        return {};
    const uint32_t context = GetActionContext(candidate.actionKey);
    const TFlexHashMap<TMidiShortcut>& table = MidiTable();
    for (const TMidiShortcut* entry = table.firstMember(); entry;
         entry = TFlexHashMap<TMidiShortcut>::nextMember(entry)) {
        if (entry->actionKey == candidate.actionKey || entry->events != candidate.events)
            continue;
        if (ActionServices::ActionContextsOverlap(context, GetActionContext(entry->actionKey)))
            return entry->actionKey;
    }
    return {};
}

QString GetMidiEventName(int32_t code)
{
    const int status = code & 0xFF;
    if (status < 0x80)
        return {};
    const int data1 = (code >> 8) & 0x7F;
    QString text;
    switch (status & 0xF0) {
    case 0x80:
        text = MidiTr("Note OFF") + u' ' + MidiNoteDisplayText(data1);
        break;
    case 0x90:
        text = MidiTr("Note On") + u' ' + MidiNoteDisplayText(data1);
        break;
    case 0xA0:
        text = MidiTr("Polyphonic aftertouch") + u' ' + MidiNoteDisplayText(data1);
        break;
    case 0xB0:
        text = MidiTr("Control change") + u' ' + QString::number(data1);
        break;
    case 0xC0:
        text = MidiTr("Program change") + u' ' + QString::number(data1);
        break;
    case 0xD0:
        text = MidiTr("Channel aftertouch");
        break;
    case 0xE0:
        text = MidiTr("Pitch Bend");
        break;
    default:
        text = MidiTr("System");
        break;
    }
    return text + u' ' + MidiTr("Channel") + u' ' + QString::number((status & 0x0F) + 1);
}

QString GetMidiShortcutText(const TActionKey& key)
{
    const TMidiShortcut* entry = FindMidiEntry(key);
    if (!entry)
        return {};
    QStringList names;
    for (int32_t event : entry->events) {
        if (event == 0)
            break;
        names.append(GetMidiEventName(event));
    }
    return names.join(QLatin1String(", "));
}

void SaveMidiShortcuts()
{
    MidiShortcutsGroup().save(true, nullptr);
}

QList<TMidiShortcut> AllMidiShortcuts()
{
    QList<TMidiShortcut> entries;
    const TFlexHashMap<TMidiShortcut>& table = MidiTable();
    for (const TMidiShortcut* entry = table.firstMember(); entry;
         entry = TFlexHashMap<TMidiShortcut>::nextMember(entry))
        entries.append(*entry);
    return entries;
}

void ClearMidiShortcuts()
{
    MidiTable().clear();
}

void ReadMidiShortcuts(TArchiveDeserializer& reader)
{
    MidiTable().readState(reader, "sta");
    RemoveMidiDuplicates();
}

void WriteMidiShortcuts(TArchiveSerializer& writer)
{
    MidiTable().writeState(writer, "sta");
}
