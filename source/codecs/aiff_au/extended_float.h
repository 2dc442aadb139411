#pragma once

// The 80-bit IEEE 754 extended float of AIFF sample rates, big-endian: sign,
// 15-bit exponent (bias 16383), 64-bit mantissa with its integer bit.

#include <cstdint>

double ReadExtended80(const uint8_t bytes[10]);
// 0 gives ten zero bytes; infinities, NaN and values too large give the
// exponent 0x7FFF with a zero mantissa; tiny values are denormalised.
void WriteExtended80(double value, uint8_t bytes[10]);
