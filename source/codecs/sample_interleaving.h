#pragma once

// Planar 32-bit float channels to interleaved integer samples, as decoders
// hand them to the host and encoders to their libraries: 16-bit (× 32768)
// and packed little-endian 24-bit (× 8388608), truncated toward zero and
// saturated.

#include <cstdint>
#include <vector>

// count frames from frame offset of every channel into destination.
void InterleaveFloatToInt16(const std::vector<std::vector<float>>& channels, int64_t offset, int64_t count,
                            int16_t* destination);
// The same from arrays of channelCount pointers, first frame start.
void InterleaveFloatToInt16(const float* const* channels, int32_t channelCount, int64_t start, int64_t count,
                            int16_t* destination);
void InterleaveFloatToInt24(const float* const* channels, int32_t channelCount, int64_t start, int64_t count,
                            uint8_t* destination);
