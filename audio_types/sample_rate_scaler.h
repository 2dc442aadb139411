#pragma once

// Converts positions counted in sample frames at one rate into positions at
// another, so that a stored selection, cursor or zoom survives a change of
// the file's sample rate.

#include <cstdint>

class TSampleRateScaler
{
public:
    // A fromRate of 0 scales nothing.
    TSampleRateScaler(int32_t fromRate, int32_t toRate);

    // The nearest position at the new rate, halves away from zero.
    int64_t scalePosition(int64_t position) const noexcept;
    // Both ends of an inclusive range {first, last}; an empty range (last
    // before first) comes back unchanged, as do its other fields.
    template <typename Range>
    Range scaleRange(Range range) const noexcept
    {
        if (range.last < range.first)
            return range;
        range.first = scalePosition(range.first);
        range.last = scalePosition(range.last);
        return range;
    }

    int32_t fromRate;
    int32_t toRate;
    double ratio; // toRate / fromRate
};
