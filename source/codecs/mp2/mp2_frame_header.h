#pragma once

// The fields of an MPEG audio frame header as they stand in the stream,
// shared by the Layer I/II decoder and the Layer II encoder.

#include <cstdint>

struct TMp2FrameHeader
{
    int32_t version = 1; // 1: MPEG-1, 0: lower sampling frequencies
    int32_t layer = 2;
    int32_t errorProtection = 0;
    int32_t bitRateIndex = 0;
    int32_t samplingIndex = 0;
    int32_t padding = 0;
    int32_t privateBit = 0;
    int32_t mode = 0;
    int32_t modeExtension = 0;
    int32_t copyright = 0;
    int32_t original = 0;
    int32_t emphasis = 0;
};
