#include "source/audio_files/peaks/display/sample_reading.h"

#include "dsp/interleaved_conversion.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

struct TEightBitTables
{
    std::array<int16_t, 256> signedBytes;
    std::array<int16_t, 256> unsignedBytes;
    std::array<int16_t, 256> muLaw;
    std::array<int16_t, 256> aLaw;
};

const TEightBitTables& EightBitTables()
{
    static const TEightBitTables tables = [] {
        TEightBitTables t;
        for (int b = 0; b < 256; ++b) {
            t.signedBytes[size_t(b)] = int16_t(int8_t(uint8_t(b)) * 256);
            t.unsignedBytes[size_t(b)] = int16_t((b - 128) * 256);
            t.muLaw[size_t(b)] = Int16FromMuLaw(uint8_t(b));
            t.aLaw[size_t(b)] = Int16FromALaw(uint8_t(b));
        }
        return t;
    }();
    return tables;
}

uint16_t Swap(uint16_t value)
{
    return __builtin_bswap16(value);
}
uint32_t Swap(uint32_t value)
{
    return __builtin_bswap32(value);
}
uint64_t Swap(uint64_t value)
{
    return __builtin_bswap64(value);
}

template <typename T>
T Load(const uint8_t* p, bool bigEndian)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return bigEndian ? Swap(value) : value;
}

int32_t SignExtend(uint32_t value, int bits)
{
    return int32_t(value << (32 - bits)) >> (32 - bits);
}

constexpr float kScale15 = 1.0f / 32768.0f;
constexpr float kScale19 = 1.0f / 524288.0f;
constexpr float kScale23 = 1.0f / 8388608.0f;
constexpr float kScale31 = 1.0f / 2147483648.0f;

} // namespace

void ReadSampleAsFloat(const void* data, int32_t frame, int32_t stride, int32_t format, float& value)
{
    if (!data) {
        value = 0.0f;
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    const int64_t element = int64_t(frame) * int64_t(stride);
    const bool bigEndian = format & 0x2;
    if ((format & 0x40010) == 0x40010) {
        value = std::bit_cast<float>(Load<uint32_t>(bytes + element * 4, bigEndian));
    } else if (format & 0x8000) {
        value = float(int16_t(Load<uint16_t>(bytes + element * 2, bigEndian))) * kScale15;
    } else if (format == 0x20505) {
        value = float(int32_t(Load<uint32_t>(bytes + element * 4, false))) * kScale23;
    } else if (format == 0x20605) {
        value = float(int32_t(Load<uint32_t>(bytes + element * 4, false)) >> 8) * kScale23;
    } else if (format & 0x20000) {
        const uint8_t* p = bytes + element * 3;
        const uint32_t word = bigEndian ? uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]
                                        : uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        value = float(SignExtend(word, 24)) * kScale23;
    } else if (format & 0x10000) {
        const uint8_t* p = bytes + element * 3;
        const uint32_t word = bigEndian ? uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]
                                        : uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        const uint32_t bits20 = (bigEndian || (format & 0x200)) ? word >> 4 : word & 0xFFFFF;
        value = float(SignExtend(bits20, 20)) * kScale19;
    } else if ((format & 0x80010) == 0x80010) {
        value = float(std::bit_cast<double>(Load<uint64_t>(bytes + element * 8, bigEndian)));
    } else if ((format & 0x40004) == 0x40004) {
        value = float(int32_t(Load<uint32_t>(bytes + element * 4, bigEndian))) * kScale31;
    } else if (format & 0x2000) {
        const uint8_t byte = bytes[element];
        const TEightBitTables& tables = EightBitTables();
        int16_t linear;
        if (format & 0x40)
            linear = tables.muLaw[byte];
        else if (format & 0x80)
            linear = tables.aLaw[byte];
        else if (format & 0x4)
            linear = tables.signedBytes[byte];
        else
            linear = tables.unsignedBytes[byte];
        value = float(linear) * kScale15;
    }
}
