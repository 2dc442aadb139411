#include "source/audio_objects/audio_range.h"

#include "foundation/containers/object_id.h"

#include <algorithm>
#include <cstdlib>

TAudioRange::TAudioRange(TRange range, const TSamplePattern& format)
    : TAudioRange(range, format.channelLayout.channelCount >= 64
                             ? ~uint64_t(0)
                             : (uint64_t(1) << std::max(0, format.channelLayout.channelCount)) - 1)
{
}

TAudioRange TAudioRange::intersected(TRange other) const
{
    TAudioRange result = *this;
    result.first = std::max(first, other.first);
    result.last = std::min(last, other.second);
    return result;
}

int64_t TAudioRange::sizeInBytes(int32_t bitsPerSample) const
{
    if (isEmpty())
        return 0;
    return int64_t(PopCount64(channelMask)) * (std::abs(bitsPerSample) / 8) * length();
}
