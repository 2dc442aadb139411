#pragma once

// Sum and difference of a stereo pair (first L, second R): mode 2 gives
// (L + R, L - R), mode 3 ((L + R) x 0.5, (L - R) x 0.5); every other mode
// leaves the samples alone.

#include <cstdint>

// Mode 1 becomes 3 when flag is 1 and 2 otherwise; other modes are kept.
int32_t StereoMatrixMode(int32_t mode, int32_t flag);
// real-time: no locks, no allocation
void StereoMatrixInPlace32(float* const* pair, int32_t n, int32_t mode);
// real-time: no locks, no allocation
void StereoMatrixInPlace(double* const* pair, int32_t n, int32_t mode);
// Into the destination pair; plainLoop runs one element loop instead of the
// vector operations. real-time: no locks, no allocation
void StereoMatrix(const double* const* source, int32_t n, double* const* destination, int32_t mode, bool plainLoop);
