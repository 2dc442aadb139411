#pragma once

// The sample layouts an entry's write operation receives (writeSampleType)
// and the converter that turns the host's 64-bit blocks into them. Every
// layout but Float32Planar is interleaved, channel 0 first; 8-bit samples
// go to encoders signed.

#include <cstdint>
#include <vector>

enum class EWriteSampleType : int32_t {
    FileDepth = -1, // by bitsPerSample: 8, 24, 32, -32, -64; anything else 16-bit
    Int8 = 1,
    Int16 = 2,
    Int24 = 8, // three bytes, little-endian
    Int32 = 16,
    Float32 = 32,
    Float32Planar = 64, // one float array per channel, passed as an array of pointers
    Float64 = 128,
};

// The layout for an entry's writeSampleType and the record's bitsPerSample.
// Unknown values give Int16; unknownOut tells the caller so.
EWriteSampleType ResolveWriteSampleType(int32_t writeSampleType, int32_t bitsPerSample, bool* unknownOut = nullptr);

class TWriteSampleConverter
{
public:
    // An unknown writeSampleType writes 16-bit samples and logs one warning
    // naming "Encode" for this converter, whatever the number of blocks.
    TWriteSampleConverter(int32_t writeSampleType, int32_t bitsPerSample, int32_t channels);

    // frames of channels per-channel arrays; the samples argument for the
    // entry's write, valid until the next call. Memory grows to the largest
    // block and is kept.
    const void* convert(const double* const* channels, int32_t frames);

    EWriteSampleType type() const { return m_type; }
    int32_t channels() const { return m_channels; }
    // Interleaved layouts; 4 × channels for the planar one.
    int32_t bytesPerFrame() const;

private:
    EWriteSampleType m_type;
    int32_t m_channels;
    std::vector<uint8_t> m_interleaved;
    std::vector<float> m_planar;
    std::vector<const float*> m_planarPointers;
};
