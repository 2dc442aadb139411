#pragma once

// The note a detected pitch stands for, as the sample attributes panel
// sets its key and detune from it. Main thread only.

#include <cstdint>

struct TMusicalNote
{
    int32_t pitchClass = 0; // 0 = C
    int32_t octave = 0;
    int32_t cents = 0; // -50 to 50

    // MIDI note number: the reference frequency itself is note 69.
    int32_t midiNote() const { return pitchClass + 12 * octave + 24; }
};

// Frequencies of 0 Hz or below count as 0 cents from the reference. Half a
// semitone above a note gives that note with +50 cents.
TMusicalNote FrequencyToNote(double frequency, double reference);

// The process-wide reference pitch of the note conversion (Hz).
double PitchReferenceFrequency();
