#include "audio_types/sample_rate_scaler.h"

#include <limits>

TSampleRateScaler::TSampleRateScaler(int32_t from, int32_t to)
    : fromRate(from)
    , toRate(to)
    , ratio(from == 0 ? 1.0 : double(to) / double(from))
{
}

int64_t TSampleRateScaler::scalePosition(int64_t position) const noexcept
{
    if (fromRate == 0 || fromRate == toRate)
        return position;
    const double x = double(position) * ratio;
    const double rounded = x < 0 ? x - 0.5 : x + 0.5;
    // Positions from damaged stored views may not fit after scaling; the
    // conversion of such a double would be undefined.
    constexpr double kLimit = 9223372036854774784.0; // the largest double below 2^63
    if (rounded >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (rounded <= -kLimit)
        return std::numeric_limits<int64_t>::min();
    return int64_t(rounded);
}
