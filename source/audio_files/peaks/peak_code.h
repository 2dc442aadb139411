#pragma once

// The half-precision codes of peak images: the IEEE 754 binary16 encoding
// of 2048 × a sample value (full scale 1.0 is 2048.0, code 0x6800), never an
// infinity, and the decode table through which every comparison of codes
// goes (codes are never compared as integers).

#include "source/audio_files/peaks/waveform_image_format.h"

#include <cstdint>

inline constexpr float kPeakCodeScale = 2048.0f;
inline constexpr uint16_t kLargestPeakCode = 0x7BFF; // +65504
inline constexpr uint16_t kSmallestPeakCode = 0xFBFF; // -65504

// Zero and NaN give 0, magnitudes below 2^-25 too; otherwise the mantissa is
// rounded by adding half of the dropped part (ties away from zero),
// subnormal results included; anything beyond ±65504, infinities included,
// saturates to 0x7BFF or 0xFBFF.
// real-time: no locks, no allocation
uint16_t FloatToPeakCode(float value);

// The 65536 values of the codes, built once (any thread). An all-ones
// exponent decodes to ±65504 with a zero mantissa, else to 0.
const float* PeakCodeTable();
inline float PeakCodeValue(uint16_t code)
{
    return PeakCodeTable()[code];
}

// The crest byte of a block: peak = the larger magnitude of maximum and
// minimum, compared with the RMS value (both in the same unit); tenths of a
// decibel from 0 to 254, 0 for a peak below the RMS.
uint8_t CrestFactorByte(float maximum, float minimum, float rms);

// The point every merge starts from: maximum -65504, minimum +65504, RMS 0,
// crest 0 (the 64-bit value 0x000000007BFFFBFF).
inline constexpr TPeak kEmptyPeak{kSmallestPeakCode, kLargestPeakCode, 0, 0, 0};

// Merges one point into another: larger maximum and RMS, smaller minimum
// (by value), larger crest byte.
inline void MergePeak(TPeak& into, const TPeak& point)
{
    const float* table = PeakCodeTable();
    if (table[point.maximum] > table[into.maximum])
        into.maximum = point.maximum;
    if (table[point.minimum] < table[into.minimum])
        into.minimum = point.minimum;
    if (table[point.rms] > table[into.rms])
        into.rms = point.rms;
    if (point.crest > into.crest)
        into.crest = point.crest;
}
