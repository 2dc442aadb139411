#include "foundation/numbers/midi_note_text.h"

#include "foundation/numbers/number_text.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <algorithm>
#include <type_traits>

namespace {

// Names run from "C-2" (index 0) to "G10" (index 151).
constexpr int kNoteNameCount = 152;

TMidiNoteNaming naming;

// Appends the name at index of the table that starts at "C-2".
template <typename Text>
void AppendNoteName(Text& text, int index)
{
    index = std::clamp(index, 0, kNoteNameCount - 1);
    text += kNoteNames[index % 12];
    if constexpr (std::is_same_v<Text, QString>)
        text += QString::number(index / 12 - 2);
    else
        text += QByteArray::number(index / 12 - 2);
}

template <typename Text>
Text NoteText(int32_t note, int32_t style)
{
    note = std::clamp(note, 0, 127);
    Text text;
    switch (style) {
    case 1:
        if constexpr (std::is_same_v<Text, QString>)
            text = IntToString(note, 3);
        else
            IntToString(text, note, 3);
        break;
    case 2:
    case 3:
    case 4:
        AppendNoteName(text, note + 12 * (style - 2));
        break;
    default:
        if constexpr (std::is_same_v<Text, QString>)
            text = QString::number(note);
        else
            text = QByteArray::number(note);
        break;
    }
    return text;
}

template <typename Text>
Text DisplayText(int32_t note)
{
    const TMidiNoteNaming current = naming;
    switch (current.seq) {
    case 0:
        return NoteText<Text>(note, current.key);
    case 1:
        return NoteText<Text>(note, current.num);
    case 2:
        return NoteText<Text>(note, current.key) + " (" + NoteText<Text>(note, current.num) + ")";
    default: // 3, and the default form for an unknown order
        return NoteText<Text>(note, current.num) + " (" + NoteText<Text>(note, current.key) + ")";
    }
}

} // namespace

QString MidiNoteText(int32_t note, int32_t style)
{
    return NoteText<QString>(note, style);
}

void MidiNoteText(QByteArray& text, int32_t note, int32_t style)
{
    text = NoteText<QByteArray>(note, style);
}

void TMidiNoteNaming::writeState(TArchiveSerializer& writer) const
{
    writer.writeInt(num, "num");
    writer.writeInt(key, "key");
    writer.writeInt(seq, "seq");
}

void TMidiNoteNaming::restoreState(TArchiveDeserializer& reader)
{
    const TMidiNoteNaming defaults;
    num = reader.readInt(defaults.num, "num");
    key = reader.readInt(defaults.key, "key");
    seq = reader.readInt(defaults.seq, "seq");
}

TMidiNoteNaming& MidiNoteNaming()
{
    return naming;
}

QString MidiNoteDisplayText(int32_t note)
{
    return DisplayText<QString>(note);
}

void MidiNoteDisplayText(QByteArray& text, int32_t note)
{
    text = DisplayText<QByteArray>(note);
}
