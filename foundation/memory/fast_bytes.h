#pragma once

// Thin wrappers over the memory kernels. Sizes are in bytes (copy, move,
// zero) or in items (fills). The C library's routines are the kernels here;
// callers keep plain loops for very short runs.

#include <cstddef>
#include <cstdint>

// Copies n bytes; the ranges must not overlap. Nothing when both addresses are equal.
void FastCopyBytes(const void* source, void* destination, std::size_t n);
// Overlap-safe copy of n bytes. Nothing when both addresses are equal.
void FastMoveBytes(const void* source, void* destination, std::size_t n);
void FastZeroBytes(void* destination, std::size_t n);

// Write count copies of value; nothing for a count of 0 or less.
void FastFillInt32(int32_t* destination, int32_t value, int32_t count);
void FastFillFloat(float* destination, float value, int32_t count);
void FastFillDouble(double* destination, double value, int32_t count);
