#pragma once

// Growth steps of the growable arrays and of the monotonic memory resource.

#include <cstdint>

// The integer part of n x 1.61803398874989, converted as an unsigned
// conversion of a double; a product of 2^64 or more gives UINT64_MAX.
uint64_t GrowByGoldenRatio(uint64_t n) noexcept;

// The smallest Fibonacci number above n, up to F92 = 7540113804746346429;
// from F92 on, F92 itself.
uint64_t NextFibonacci(uint64_t n) noexcept;
