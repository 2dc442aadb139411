#pragma once

// Powers of two and of ten.

#include <cstdint>

// 1 for 0; a when it is a power of two; otherwise the next power of two
// (2^32 for values above 2^31, hence the wider result).
uint64_t NextPowerOfTwo(uint32_t a);
// Exact for -9 to 9; exp (e ln 10) beyond.
double PowerOfTen(int e);
