#include "source/audio_engine/sample_blocks.h"

#include "dsp/vector/vector_arithmetic.h"
#include "dsp/vector/vector_copy.h"
#include "foundation/memory/fast_bytes.h"

#include <cstring>

void ClearChannelSamplesDouble(int32_t channelCount, double* const* channels, int32_t offset, int32_t n)
{
    if (channels == nullptr || n <= 0)
        return;
    for (int32_t c = 0; c < channelCount; ++c)
        VectorZero(channels[c] + offset, n);
}

void MoveChannelSamplesDouble(int32_t channelCount, double* const* channels, int32_t from, int32_t n, int32_t to)
{
    if (channels == nullptr || n <= 0 || from == to)
        return;
    const std::size_t bytes = sizeof(double) * std::size_t(n);
    for (int32_t c = 0; c < channelCount; ++c) {
        if (n > 32)
            FastMoveBytes(channels[c] + from, channels[c] + to, bytes);
        else
            std::memmove(channels[c] + to, channels[c] + from, bytes);
    }
}

void CopyChannelSamplesDouble(int32_t channelCount, const double* const* source, int32_t sourceOffset, int32_t n,
                              double* const* target, int32_t targetOffset)
{
    if (source == nullptr || target == nullptr || n <= 0)
        return;
    for (int32_t c = 0; c < channelCount; ++c)
        VectorCopy(source[c] + sourceOffset, target[c] + targetOffset, n);
}

void CopyOrMixChannelSamples(double gain, int32_t channelCount, const double* const* source, int32_t sourceOffset,
                             int32_t n, double* const* target, int32_t targetOffset)
{
    if (gain == kNoGainMarker) {
        CopyChannelSamplesDouble(channelCount, source, sourceOffset, n, target, targetOffset);
        return;
    }
    if (source == nullptr || target == nullptr || n <= 0)
        return;
    for (int32_t c = 0; c < channelCount; ++c)
        VectorAddScaled(source[c] + sourceOffset, gain, target[c] + targetOffset, n);
}
