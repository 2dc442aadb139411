#include "source/codecs/aiff_au/extended_float.h"

#include <cmath>

double ReadExtended80(const uint8_t bytes[10])
{
    const bool negative = bytes[0] & 0x80;
    const int exponent = (bytes[0] & 0x7F) << 8 | bytes[1];
    uint32_t high = 0, low = 0;
    for (int i = 0; i < 4; ++i) {
        high = high << 8 | bytes[2 + i];
        low = low << 8 | bytes[6 + i];
    }
    double value = 0.0;
    if (exponent == 0x7FFF)
        value = HUGE_VAL;
    else if (exponent != 0 || high != 0 || low != 0)
        value = std::ldexp(double(high), exponent - 16414) + std::ldexp(double(low), exponent - 16446);
    return negative ? -value : value;
}

void WriteExtended80(double value, uint8_t bytes[10])
{
    for (int i = 0; i < 10; ++i)
        bytes[i] = 0;
    if (value == 0.0)
        return;
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    int exponent = 0;
    uint64_t mantissa = 0;
    if (std::isinf(magnitude) || std::isnan(magnitude)) {
        exponent = 0x7FFF;
    } else {
        int power = 0;
        const double fraction = std::frexp(magnitude, &power); // magnitude = fraction × 2^power, fraction in [0.5, 1)
        exponent = power - 1 + 16383;
        if (exponent >= 0x7FFF) {
            exponent = 0x7FFF;
        } else {
            // 64 bits of the fraction, the integer bit on top.
            double shifted = std::ldexp(fraction, 64);
            if (exponent <= 0) {
                shifted = std::ldexp(shifted, exponent - 1); // denormalised: exponent 0
                exponent = 0;
            }
            mantissa = shifted >= 18446744073709551615.0 ? UINT64_MAX : uint64_t(shifted);
        }
    }
    bytes[0] = uint8_t((negative ? 0x80 : 0) | ((exponent >> 8) & 0x7F));
    bytes[1] = uint8_t(exponent & 0xFF);
    for (int i = 0; i < 8; ++i)
        bytes[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
}
