#pragma once

// The header and stereo switches the MP3 writer hands to an encoder back-end,
// filled from the MP3 settings block (bytes 16, 33, 34, 35, 36, 20, 37, 38, 39).

#include <cstdint>

struct TMp3EncoderFlags
{
    int32_t method = 0; // 0 fastest, 2 highest quality
    int32_t intensityStereo = 0;
    int32_t stereoSwitch2 = 0;
    int32_t stereoSwitch3 = 0;
    int32_t zero = 0;
    int32_t errorProtection = 0;
    int32_t reserved = 0; // settings field 20, passed on as it is
    int32_t privateBit = 0;
    int32_t copyright = 0;
    int32_t original = 0;
};
static_assert(sizeof(TMp3EncoderFlags) == 40);
