#include "source/wave_view/sample_attributes_pitch.h"

#include "source/wave/wave_document_info.h"

#include <cmath>

TMusicalNote FrequencyToNote(double frequency, double reference)
{
    // std::lround rounds halves away from zero.
    const int64_t cents =
        frequency > 0.0 && reference > 0.0 ? std::lround(1200.0 * std::log2(frequency / reference)) : 0;
    int64_t semitones = std::lround(double(cents) / 100.0);
    int64_t detune = cents - 100 * semitones;
    if (detune == -50) {
        // -50 below one note reads as +50 above the one under it.
        semitones += 8;
        detune = 50;
    } else {
        semitones += 9;
    }
    TMusicalNote note;
    note.pitchClass = int32_t(((semitones % 12) + 12) % 12);
    note.octave = int32_t(std::floor(double(semitones) / 12.0)) + 3;
    note.cents = int32_t(detune);
    return note;
}

double PitchReferenceFrequency()
{
    return TuningReferencePitch();
}
