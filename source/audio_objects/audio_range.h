#pragma once

// TAudioRange: a range of sample frames (first and last, inclusive) with
// the channels it covers (bit n for channel n); empty when last is before
// first, canonically {0, -1} with mask 0.

#include "audio_types/sample_pattern.h"

#include <cstdint>
#include <utility>

struct TAudioRange
{
    using TRange = std::pair<int64_t, int64_t>;

    TAudioRange() = default;
    explicit TAudioRange(TRange range, uint64_t mask = 0)
        : first(range.first)
        , last(range.second)
        , channelMask(mask)
    {
    }
    TAudioRange(TRange range, const uint64_t* mask)
        : TAudioRange(range, mask ? *mask : 0)
    {
    }
    TAudioRange(TRange range, const TSamplePattern& format);

    bool isEmpty() const { return last < first; }
    int64_t length() const { return isEmpty() ? 0 : last - first + 1; }
    TRange range() const { return {first, last}; }
    // Keeps the mask.
    TAudioRange intersected(TRange other) const;
    // Set channels x whole bytes per sample x frames; 0 when empty.
    int64_t sizeInBytes(int32_t bitsPerSample) const;

    friend bool operator==(const TAudioRange&, const TAudioRange&) = default;

    int64_t first = 0;
    int64_t last = -1;
    uint64_t channelMask = 0;
};
