#pragma once

// CutRange: clamps a sub-range (start, count) to a length, for the span-like
// views. A negative count means "to the end"; a negative start counts the
// part before 0 as cut off. A view gives an empty view for Null, itself for
// Full and the sub-view for Subset.

#include <cstdint>

struct TCutRange
{
    enum EResult : int32_t { Null = 0, Full = 1, Subset = 2 };

    EResult result = Null;
    int64_t start = -1; // -1 for Null
    int64_t count = 0;
};

TCutRange CutRange(int64_t length, int64_t start, int64_t count);
