#pragma once

// Levels of power spectrum bins in decibels, by a fast approximation of
// 10 log10 that is exact at powers of two and at most about 0.26 dB low in
// between. -144.0 is the floor.

#include <cstdint>

// bins: count complex values as (real, imaginary) pairs; out[i] = level + offset.
// real-time: no locks, no allocation
void PowerSpectrumToDb(const float* bins, int32_t count, float* out, float offset);
