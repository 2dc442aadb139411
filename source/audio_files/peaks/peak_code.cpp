#include "source/audio_files/peaks/peak_code.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace {

constexpr uint32_t kFloatAbsMask = 0x7FFFFFFF;
constexpr uint32_t kFloatInfinity = 0x7F800000;
constexpr uint32_t kSmallestCodedMagnitude = 0x33000000; // 2^-25
constexpr uint32_t kFirstOverflow = 0x477FF000; // 65520: rounds to the infinity code
constexpr uint32_t kSmallestNormalHalf = 0x38800000; // 2^-14

float DecodeHalf(uint16_t code)
{
    const bool negative = code & 0x8000;
    const int exponent = (code >> 10) & 0x1F;
    const int mantissa = code & 0x3FF;
    float value;
    if (exponent == 0x1F)
        value = mantissa == 0 ? 65504.0f : 0.0f;
    else if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    return negative ? -value : value;
}

} // namespace

uint16_t FloatToPeakCode(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const uint32_t magnitude = bits & kFloatAbsMask;
    if (magnitude > kFloatInfinity || magnitude < kSmallestCodedMagnitude)
        return 0; // NaN, zero and what rounds away
    if (magnitude >= kFirstOverflow)
        return sign | kLargestPeakCode;
    if (magnitude >= kSmallestNormalHalf) {
        // Rebias the exponent from 127 to 15; a carry out of the mantissa
        // moves into the exponent as it should.
        const uint32_t rebiased = magnitude - (uint32_t(127 - 15) << 23);
        return sign | uint16_t((rebiased + 0x1000) >> 13);
    }
    // Subnormal result: the value in units of 2^-24, rounded half away.
    const uint32_t mantissa = (magnitude & 0x7FFFFF) | 0x800000;
    const int shift = 126 - int(magnitude >> 23); // 14 for 2^-15 up to 24 for 2^-25
    return sign | uint16_t((mantissa + (1u << (shift - 1))) >> shift);
}

const float* PeakCodeTable()
{
    static const std::unique_ptr<float[]> table = [] {
        auto values = std::make_unique<float[]>(65536);
        for (uint32_t code = 0; code < 65536; ++code)
            values[code] = DecodeHalf(uint16_t(code));
        return values;
    }();
    return table.get();
}

uint8_t CrestFactorByte(float maximum, float minimum, float rms)
{
    const float peak = std::max(std::fabs(maximum), std::fabs(minimum));
    const float ratio = rms > 1.1754944e-38f ? peak / rms : 0.0f;
    double decibels;
    if (ratio == 1.0f) {
        decibels = 0.0;
    } else if (!(ratio >= 9.403955e-38f)) {
        decibels = -144.0;
    } else {
        // A piecewise-linear log2: ratio = m × 2^e with m in [1, 2).
        int exponent = 0;
        const float fraction = std::frexp(ratio, &exponent); // in [0.5, 1)
        decibels = std::max(-144.0, (double(exponent - 1) - 1.0 + 2.0 * double(fraction)) * 6.020599913279623);
    }
    if (decibels < 0.0)
        return 0;
    // 25.4 dB is the largest byte, 254.
    return uint8_t(std::min(decibels * 10.0, 254.0));
}
