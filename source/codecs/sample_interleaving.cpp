#include "source/codecs/sample_interleaving.h"

#include <cmath>

namespace {

int32_t ToInteger(float value, double scale, int32_t lowest, int32_t highest)
{
    const double scaled = std::trunc(double(value) * scale);
    if (!(scaled > lowest)) // NaN saturates low as well
        return std::isnan(scaled) ? 0 : lowest;
    if (scaled > highest)
        return highest;
    return int32_t(scaled);
}

} // namespace

void InterleaveFloatToInt16(const std::vector<std::vector<float>>& channels, int64_t offset, int64_t count,
                            int16_t* destination)
{
    const size_t channelCount = channels.size();
    for (int64_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < channelCount; ++c)
            *destination++ = int16_t(ToInteger(channels[c][size_t(offset + i)], 32768.0, -32768, 32767));
    }
}

void InterleaveFloatToInt16(const float* const* channels, int32_t channelCount, int64_t start, int64_t count,
                            int16_t* destination)
{
    for (int64_t i = start; i < start + count; ++i) {
        for (int32_t c = 0; c < channelCount; ++c)
            *destination++ = int16_t(ToInteger(channels[c][i], 32768.0, -32768, 32767));
    }
}

void InterleaveFloatToInt24(const float* const* channels, int32_t channelCount, int64_t start, int64_t count,
                            uint8_t* destination)
{
    for (int64_t i = start; i < start + count; ++i) {
        for (int32_t c = 0; c < channelCount; ++c) {
            const int32_t value = ToInteger(channels[c][i], 8388608.0, -8388608, 8388607);
            *destination++ = uint8_t(value & 0xFF);
            *destination++ = uint8_t((value >> 8) & 0xFF);
            *destination++ = uint8_t((value >> 16) & 0xFF);
        }
    }
}
