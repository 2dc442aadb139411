#pragma once

// MIDI note numbers as text: plain numbers, three digits, or note names
// counted from "C-2" (sharps only), and the form the user's preference asks for.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

// Names of the twelve notes of an octave, from C, sharps only.
inline constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

class TArchiveSerializer;
class TArchiveDeserializer;

// Styles of MidiNoteText: 1 three digits ("060"); 2 names with note 0 "C-2"
// (60 "C3"); 3 one octave higher (0 "C-1", 60 "C4"); 4 two octaves higher
// (0 "C0", 60 "C5"); any other the plain number. Notes are clamped to 0..127.
QString MidiNoteText(int32_t note, int32_t style);
void MidiNoteText(QByteArray& text, int32_t note, int32_t style);

// The naming the user chose: num and key are the styles of the number and
// the name form; seq picks what is shown: 0 the name, 1 the number, 2 the
// name with the number in parentheses, 3 the number with the name in
// parentheses. Read without a lock; written by the preferences on the main thread.
struct TMidiNoteNaming
{
    int32_t num = 0;
    int32_t key = 2;
    int32_t seq = 3;

    // The entries "num", "key" and "seq" of the current section; missing
    // entries read as the defaults.
    void writeState(TArchiveSerializer& writer) const;
    void restoreState(TArchiveDeserializer& reader);

    bool operator==(const TMidiNoteNaming&) const = default;
};

// The process-wide naming.
TMidiNoteNaming& MidiNoteNaming();

// The note as the naming asks: with the defaults, note 60 reads "60 (C3)".
QString MidiNoteDisplayText(int32_t note);
void MidiNoteDisplayText(QByteArray& text, int32_t note);
