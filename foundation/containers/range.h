#pragma once

// TRange: an inclusive range of signed 64-bit values (byte offsets, item
// indexes), empty when last < first.

#include <cstdint>
#include <limits>

struct TRange
{
    int64_t first = 0;
    int64_t last = -1;

    constexpr bool isEmpty() const { return last < first; }
    constexpr bool contains(int64_t value) const { return first <= value && value <= last; }
    constexpr bool overlaps(const TRange& other) const
    {
        return !isEmpty() && !other.isEmpty() && first <= other.last && other.first <= last;
    }
    // Overlapping, or one ends right before the other begins.
    constexpr bool overlapsOrTouches(const TRange& other) const
    {
        if (isEmpty() || other.isEmpty())
            return false;
        constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
        const bool touchesAfter = last != kMax && last + 1 == other.first;
        const bool touchesBefore = other.last != kMax && other.last + 1 == first;
        return overlaps(other) || touchesAfter || touchesBefore;
    }
    friend constexpr bool operator==(const TRange&, const TRange&) = default;
};

// The zero, one or two pieces of a range that are left after taking
// another range out of it, in ascending order.
struct TRangeDifference
{
    TRange pieces[2];
    int count = 0;
};

// a minus b: nothing when b covers a (or a is empty); a itself when they do
// not overlap; otherwise the part of a before b and/or the part after it.
constexpr TRangeDifference RangeDifference(const TRange& a, const TRange& b)
{
    TRangeDifference result;
    if (a.isEmpty())
        return result;
    if (!a.overlaps(b)) {
        result.pieces[result.count++] = a;
        return result;
    }
    if (a.first < b.first)
        result.pieces[result.count++] = {a.first, b.first - 1};
    if (b.last < a.last)
        result.pieces[result.count++] = {b.last + 1, a.last};
    return result;
}
