#pragma once

// The fields of the raw-file settings of the file layer that a sample
// format is taken from. The file layer's raw-file preset derives from it,
// so that a sample pattern can be set from the preset directly.

#include <cstdint>

struct TRawFileSettings
{
    // The sample format indexes of the raw-file settings.
    enum EFormatIndex : int32_t {
        kALaw = 0,
        kMuLaw = 1,
        kSigned8 = 2,
        kUnsigned8 = 3,
        kInt16 = 4,
        kInt20 = 5,
        kInt24 = 6,
        kInt32 = 7,
        kFloat32 = 8,
        kFloat64 = 9,
    };

    int32_t sampleRate = 0; // "sr"
    int32_t channelCount = 0; // "nch"
    int32_t sampleFormatIndex = kInt16; // "sfo"; an index outside 0 to 9 reads as 16 bits
    bool littleEndian = true; // "lie"
};
