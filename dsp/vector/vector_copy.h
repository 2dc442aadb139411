#pragma once

// Copies and fills of sample arrays: up to 32 samples with a plain loop,
// longer runs with the dispatched memory kernels. Nothing for n <= 0.

#include <cstdint>

// real-time: no locks, no allocation
void VectorCopy(const double* source, double* destination, int32_t n);
void VectorCopy32(const float* source, float* destination, int32_t n);
void VectorZero(double* destination, int32_t n);
void VectorZero32(float* destination, int32_t n);
