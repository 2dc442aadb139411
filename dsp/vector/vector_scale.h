#pragma once

// Scaling blocks of samples. Multiplying by exactly 1.0 is skipped, so such
// a call leaves the samples untouched bit for bit (NaN included); a NaN gain
// is not 1.0 and scales. Nothing for a count of 0 or less.

#include <cstdint>

// real-time: no locks, no allocation
void VectorScaleInPlace(double gain, double* samples, int64_t count);
// real-time: no locks, no allocation
void VectorScaleInPlace32(float gain, float* samples, int32_t count);
// dst = src x gain; gain 1.0 copies, src == dst scales in place.
// real-time: no locks, no allocation
void VectorScale(double gain, const double* source, double* destination, int32_t count);
