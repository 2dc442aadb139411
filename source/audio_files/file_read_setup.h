#pragma once

// TFileReadSpec: what every reader of audio files hands to its read buffer
// set: the buffer size that follows from the purpose, the purpose code and
// the read options passed unchanged to each disk read.

#include <cstdint>

// Bits of the purpose code.
enum EReadPurposeFlag : int32_t {
    kPurposeShrinkToRequest = 0x1, // a disk buffer may shrink to the frames requested
    kPurposeTripleBuffers = 0x2, // three buffers per channel by default
};

// Read options: the low 32 bits are the file's read-cache mode (1
// sequential with prefetch, 0 passive), the high 32 bits the lifetime in
// milliseconds of passively cached blocks.
inline constexpr uint64_t kSequentialReadOptions = 0x3E800000001; // mode 1, 1000 ms
inline constexpr uint64_t kPassiveReadOptions = 0x271000000000; // mode 0, 10000 ms

struct TFileReadSpec
{
    // 9: 256 KiB, 21: 32 KiB, 69: 1 MiB, anything else 64 KiB.
    static constexpr int32_t bufferSizeForPurpose(int32_t purpose)
    {
        switch (purpose) {
        case 9:
            return 0x40000;
        case 21:
            return 0x8000;
        case 69:
            return 0x100000;
        default:
            return 0x10000;
        }
    }

    constexpr TFileReadSpec() = default;
    constexpr TFileReadSpec(int32_t purpose, uint64_t readOptions)
        : bufferSize(bufferSizeForPurpose(purpose))
        , purpose(purpose)
        , readOptions(readOptions)
    {
    }

    int32_t bufferSize = bufferSizeForPurpose(37);
    int32_t purpose = 37;
    uint64_t readOptions = kSequentialReadOptions;
};
