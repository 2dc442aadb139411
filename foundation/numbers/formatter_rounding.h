#pragma once

// Conversions of doubles to integers for the formatters: saturated at the
// ends of the integer type and 0 for NaN, so that no input is undefined.

#include <cmath>
#include <cstdint>
#include <limits>

// 2^-52, the spacing of doubles at 1.0.
inline constexpr double kTwoPowMinus52 = 2.220446049250313e-16;

// Towards zero.
inline int64_t TruncatedInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

// Halves away from zero.
inline int64_t RoundedInt64(double value)
{
    return TruncatedInt64(std::round(value));
}

inline int32_t RoundedInt32(double value)
{
    const int64_t rounded = RoundedInt64(value);
    if (rounded > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (rounded < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(rounded);
}
