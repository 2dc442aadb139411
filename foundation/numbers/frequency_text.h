#pragma once

// Frequencies as hertz or as note names with octave and cents, and the
// conversions between notes and frequencies. The reference is the A of
// octave 3 (callers pass 440 Hz), so middle C is C3. Any thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class TTimeFormatContext;

inline constexpr uint32_t kFrequencyHertz = 0x10;
inline constexpr uint32_t kFrequencyNote = 0x20;

// flags 0x10: DoubleToString with the number flags and " Hz". flags 0x20:
// note, octave and cents ("A 3 / +20 cents"); number flag 0x400 packs it
// ("A3+20cents"), 0x1000 shows 0 cents too. A time style (0x1 to 0x8) in
// the flags shows the period in samples at the context's rate as a time
// (context null: 44100 Hz). Anything else gives an empty text.
QString FrequencyToString(double hertz, uint32_t flags, const TTimeFormatContext* context, uint32_t numberFlags,
                          double reference);
// Latin-1; the translated "cents" is reduced to Latin-1.
void FrequencyToString(QByteArray& text, double hertz, uint32_t flags, const TTimeFormatContext* context,
                       uint32_t numberFlags, double reference);

struct TNoteOfFrequency
{
    int32_t note = 9;   // 0 = C .. 11 = B
    int32_t octave = 3;
    int32_t cents = 0;  // -49 .. 50

    bool operator==(const TNoteOfFrequency&) const = default;
};

// The nearest note; a frequency (or reference) that is not positive and
// finite gives the reference note. A note midway between two is 50 cents
// above the lower.
TNoteOfFrequency NoteFromFrequency(double hertz, double reference);
double FrequencyFromNote(int32_t note, int32_t octave, double cents, double reference);
// MIDI note 69 gives the reference.
double FrequencyFromNote(int32_t midiNote, double cents, double reference);
