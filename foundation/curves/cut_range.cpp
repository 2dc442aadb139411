#include "foundation/curves/cut_range.h"

TCutRange CutRange(int64_t length, int64_t start, int64_t count)
{
    const TCutRange null;
    if (length <= 0 || start > length)
        return null;
    if (start >= 0) {
        // Unsigned, so that a negative count reaches the end.
        if (uint64_t(count) > uint64_t(length - start))
            count = length - start;
    } else if (count < 0 || count + start >= length) {
        count = length;
    } else {
        count += start;
        if (count <= 0)
            return null;
    }
    if (start <= 0) {
        if (count == length)
            return {TCutRange::Full, 0, length};
        start = 0;
    }
    if (count > 0)
        return {TCutRange::Subset, start, count};
    return null;
}
