#include "dsp/interleaved_conversion.h"

#include "dsp/shared_scratch.h"
#include "dsp/vector/vector_conversion.h"
#include "dsp/vector/vector_copy.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

enum class EEncoding {
    Unknown,
    Int16,
    Int24In32Low,
    Int24In32High,
    Int24Packed,
    Int20Packed,
    Float32,
    Float64,
    Int32,
    MuLaw,
    ALaw,
    Int8Signed,
    Int8Unsigned,
};

struct TFormat
{
    EEncoding encoding = EEncoding::Unknown;
    int32_t bytes = 0;
    bool bigEndian = false;
    bool leftAligned20 = false;
};

bool AllSet(int32_t word, int32_t bits)
{
    return (word & bits) == bits;
}

TFormat Classify(int32_t word)
{
    TFormat format;
    format.bigEndian = (word & 0x2) != 0;
    format.leftAligned20 = (word & 0x200) != 0;
    if (word & 0x8000)
        format.encoding = EEncoding::Int16, format.bytes = 2;
    else if (word == 0x20505)
        format.encoding = EEncoding::Int24In32Low, format.bytes = 4, format.bigEndian = false;
    else if (word == 0x20605)
        format.encoding = EEncoding::Int24In32High, format.bytes = 4, format.bigEndian = false;
    else if (word & 0x20000)
        format.encoding = EEncoding::Int24Packed, format.bytes = 3;
    else if (word & 0x10000)
        format.encoding = EEncoding::Int20Packed, format.bytes = 3;
    else if (AllSet(word, 0x40010))
        format.encoding = EEncoding::Float32, format.bytes = 4;
    else if (AllSet(word, 0x80010))
        format.encoding = EEncoding::Float64, format.bytes = 8;
    else if (AllSet(word, 0x40004))
        format.encoding = EEncoding::Int32, format.bytes = 4;
    else if (word & 0x2000) {
        format.bytes = 1;
        if (word & 0x40)
            format.encoding = EEncoding::MuLaw;
        else if (word & 0x80)
            format.encoding = EEncoding::ALaw;
        else if (word & 0x4)
            format.encoding = EEncoding::Int8Signed;
        else
            format.encoding = EEncoding::Int8Unsigned;
    }
    return format;
}

// Reads an unsigned value of `bytes` bytes in the given order.
uint64_t ReadBytes(const uint8_t* p, int32_t bytes, bool bigEndian)
{
    uint64_t value = 0;
    if (bigEndian) {
        for (int32_t i = 0; i < bytes; ++i)
            value = value << 8 | p[i];
    } else {
        for (int32_t i = bytes - 1; i >= 0; --i)
            value = value << 8 | p[i];
    }
    return value;
}

void WriteBytes(uint8_t* p, uint64_t value, int32_t bytes, bool bigEndian)
{
    for (int32_t i = 0; i < bytes; ++i) {
        const uint8_t byte = uint8_t(value >> (8 * i));
        p[bigEndian ? bytes - 1 - i : i] = byte;
    }
}

int32_t SignExtend24(uint32_t value)
{
    return int32_t(value << 8) >> 8;
}

float CleanFloat(float v)
{
    if (std::isnan(v))
        return 0.0f;
    if (std::isinf(v))
        return v > 0 ? 1.0f : -1.0f;
    return v;
}

double CleanDouble(double v)
{
    if (std::isnan(v))
        return 0.0;
    if (std::isinf(v))
        return v > 0 ? 1.0 : -1.0;
    return v;
}

// Narrowing as the vector conversion does it: clamped to the finite range.
float Narrow(double v)
{
    if (v > double(FLT_MAX))
        return FLT_MAX;
    if (v < -double(FLT_MAX))
        return -FLT_MAX;
    return float(v);
}

// One decoded sample as a double; floats keep their own precision.
double DecodeSample(const uint8_t* p, const TFormat& f)
{
    const TEightBitDecodeTables& tables = EightBitDecodeTables();
    switch (f.encoding) {
    case EEncoding::Int16:
        return double(int16_t(ReadBytes(p, 2, f.bigEndian))) / 32768.0;
    case EEncoding::Int24In32Low:
        return double(int32_t(uint32_t(ReadBytes(p, 4, false)))) / 8388608.0;
    case EEncoding::Int24In32High:
        return double(int32_t(uint32_t(ReadBytes(p, 4, false))) >> 8) / 8388608.0;
    case EEncoding::Int24Packed:
        return double(SignExtend24(uint32_t(ReadBytes(p, 3, f.bigEndian)))) / 8388608.0;
    case EEncoding::Int20Packed: {
        const uint32_t raw = uint32_t(ReadBytes(p, 3, f.bigEndian));
        if (f.bigEndian || f.leftAligned20)
            return double(SignExtend24(raw) >> 4) / 524288.0;
        return double(int32_t(raw << 12) >> 12) / 524288.0;
    }
    case EEncoding::Float32:
        return double(CleanFloat(std::bit_cast<float>(uint32_t(ReadBytes(p, 4, f.bigEndian)))));
    case EEncoding::Float64:
        return CleanDouble(std::bit_cast<double>(ReadBytes(p, 8, f.bigEndian)));
    case EEncoding::Int32:
        return double(int32_t(uint32_t(ReadBytes(p, 4, f.bigEndian)))) / 2147483648.0;
    case EEncoding::MuLaw:
        return double(Int16FromMuLaw(p[0])) / 32768.0;
    case EEncoding::ALaw:
        return double(Int16FromALaw(p[0])) / 32768.0;
    case EEncoding::Int8Signed:
        return double(tables.fromSigned[p[0]]) / 32768.0;
    case EEncoding::Int8Unsigned:
        return double(tables.fromUnsigned[p[0]]) / 32768.0;
    case EEncoding::Unknown:
        break;
    }
    return 0.0;
}

template <typename T>
T DecodeAs(const uint8_t* p, const TFormat& f);

template <>
double DecodeAs<double>(const uint8_t* p, const TFormat& f)
{
    return DecodeSample(p, f);
}

template <>
float DecodeAs<float>(const uint8_t* p, const TFormat& f)
{
    if (f.encoding == EEncoding::Float32)
        return CleanFloat(std::bit_cast<float>(uint32_t(ReadBytes(p, 4, f.bigEndian))));
    if (f.encoding == EEncoding::Float64)
        return CleanFloat(Narrow(std::bit_cast<double>(ReadBytes(p, 8, f.bigEndian))));
    return float(DecodeSample(p, f));
}

// t = x x scale rounded half away from zero into [low, high].
int64_t Round(double x, double scale, double low, double high)
{
    double t = x * scale;
    if (t > 0)
        t = std::min(high, t + 0.5);
    else if (t < 0)
        t = std::max(low, t - 0.5);
    else if (!(t == t))
        return 0;
    return int64_t(t);
}

int32_t Encode16(double x)
{
    return int32_t(Round(x, 32768.0, -32768.0, 32767.0));
}

int32_t Encode24(double x)
{
    return int32_t(Round(x, 8388608.0, -8388608.0, 8388607.0));
}

// Writes one sample; fromFloat: the source was single precision (its
// largest value below 2^31 is 2147483392).
void EncodeSample(uint8_t* p, double x, const TFormat& f, bool fromFloat)
{
    switch (f.encoding) {
    case EEncoding::Int16:
        WriteBytes(p, uint16_t(Encode16(x)), 2, f.bigEndian);
        break;
    case EEncoding::Int24In32Low:
        WriteBytes(p, uint32_t(Encode24(x)), 4, false);
        break;
    case EEncoding::Int24In32High:
        WriteBytes(p, uint32_t(Encode24(x)) << 8, 4, false);
        break;
    case EEncoding::Int24Packed:
        WriteBytes(p, uint32_t(Encode24(x)) & 0xFFFFFF, 3, f.bigEndian);
        break;
    case EEncoding::Int20Packed:
        if (f.bigEndian) {
            const int32_t t = int32_t(Round(x, 524288.0, -524288.0, 524287.0));
            p[0] = uint8_t(t >> 12);
            p[1] = uint8_t(t >> 4);
            p[2] = uint8_t(t << 4);
        } else if (f.leftAligned20) {
            WriteBytes(p, uint32_t(Encode24(x)) & 0xFFFFF0, 3, false);
        } else {
            const int32_t t = int32_t(Round(x, 524288.0, -524288.0, 524287.0));
            WriteBytes(p, uint32_t(t) & 0xFFFFF, 3, false);
        }
        break;
    case EEncoding::Float32:
        WriteBytes(p, std::bit_cast<uint32_t>(Narrow(x)), 4, f.bigEndian);
        break;
    case EEncoding::Float64:
        WriteBytes(p, std::bit_cast<uint64_t>(x), 8, f.bigEndian);
        break;
    case EEncoding::Int32:
        WriteBytes(p, uint32_t(int32_t(Round(x, 2147483648.0, -2147483648.0, fromFloat ? 2147483392.0 : 2147483647.0))),
                   4, f.bigEndian);
        break;
    case EEncoding::MuLaw:
        p[0] = MuLawFromInt16(Encode16(x));
        break;
    case EEncoding::ALaw:
        p[0] = ALawFromInt16(Encode16(x));
        break;
    case EEncoding::Int8Signed:
        p[0] = uint8_t(Encode16(x) >> 8);
        break;
    case EEncoding::Int8Unsigned:
        p[0] = uint8_t((Encode16(x) + 32768) >> 8);
        break;
    case EEncoding::Unknown:
        break;
    }
}

// The same decoding with the encoding fixed at compile time, so that each
// channel runs a loop without a switch per sample.
inline uint16_t Swapped(uint16_t v)
{
    return __builtin_bswap16(v);
}
inline uint32_t Swapped(uint32_t v)
{
    return __builtin_bswap32(v);
}
inline uint64_t Swapped(uint64_t v)
{
    return __builtin_bswap64(v);
}

template <int32_t Bytes>
uint64_t ReadFixed(const uint8_t* p, bool bigEndian)
{
    uint64_t value = 0;
    if constexpr (Bytes == 1) {
        value = p[0];
    } else if constexpr (Bytes == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        value = bigEndian ? Swapped(v) : v;
    } else if constexpr (Bytes == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        value = bigEndian ? Swapped(v) : v;
    } else if constexpr (Bytes == 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        value = bigEndian ? Swapped(v) : v;
    } else {
        value = ReadBytes(p, Bytes, bigEndian);
    }
    return value;
}

template <EEncoding E, typename T>
T DecodeFixed(const uint8_t* p, const TFormat& f)
{
    if constexpr (E == EEncoding::Int16)
        return T(double(int16_t(ReadFixed<2>(p, f.bigEndian))) / 32768.0);
    else if constexpr (E == EEncoding::Int24Packed)
        return T(double(SignExtend24(uint32_t(ReadFixed<3>(p, f.bigEndian)))) / 8388608.0);
    else if constexpr (E == EEncoding::Int32)
        return T(double(int32_t(uint32_t(ReadFixed<4>(p, f.bigEndian)))) / 2147483648.0);
    else if constexpr (E == EEncoding::Float32 && sizeof(T) == sizeof(float))
        return CleanFloat(std::bit_cast<float>(uint32_t(ReadFixed<4>(p, f.bigEndian))));
    else if constexpr (E == EEncoding::Float32)
        return double(CleanFloat(std::bit_cast<float>(uint32_t(ReadFixed<4>(p, f.bigEndian)))));
    else if constexpr (E == EEncoding::Float64 && sizeof(T) == sizeof(float))
        return CleanFloat(Narrow(std::bit_cast<double>(ReadFixed<8>(p, f.bigEndian))));
    else if constexpr (E == EEncoding::Float64)
        return CleanDouble(std::bit_cast<double>(ReadFixed<8>(p, f.bigEndian)));
    else
        return DecodeAs<T>(p, f);
}

template <EEncoding E, typename T>
void DecodeRun(const uint8_t* p, int64_t stride, int32_t n, T* out, const TFormat& f)
{
    for (int32_t i = 0; i < n; ++i, p += stride)
        out[i] = DecodeFixed<E, T>(p, f);
}

template <typename T>
void DecodeChannel(const uint8_t* p, int64_t stride, int32_t n, T* out, const TFormat& f)
{
    switch (f.encoding) {
    case EEncoding::Int16:
        DecodeRun<EEncoding::Int16>(p, stride, n, out, f);
        break;
    case EEncoding::Int24Packed:
        DecodeRun<EEncoding::Int24Packed>(p, stride, n, out, f);
        break;
    case EEncoding::Int32:
        DecodeRun<EEncoding::Int32>(p, stride, n, out, f);
        break;
    case EEncoding::Float32:
        DecodeRun<EEncoding::Float32>(p, stride, n, out, f);
        break;
    case EEncoding::Float64:
        DecodeRun<EEncoding::Float64>(p, stride, n, out, f);
        break;
    default:
        DecodeRun<EEncoding::Unknown>(p, stride, n, out, f);
        break;
    }
}

template <typename T>
void ZeroArray(T* p, int32_t n)
{
    if constexpr (sizeof(T) == sizeof(double))
        VectorZero(p, n);
    else
        VectorZero32(p, n);
}

template <typename T>
void Decode(const void* src, int64_t frameOffset, int32_t sourceChannels, int32_t sourceChannel, int32_t n,
            T* const* dst, int32_t dstOffset, int32_t dstChannel, int32_t word)
{
    if (n <= 0 || dst == nullptr)
        return;
    const TFormat format = Classify(word);
    const int32_t firstChannel = sourceChannel >= 0 ? sourceChannel : 0;
    const int32_t channelCount = sourceChannel >= 0 ? 1 : sourceChannels;
    for (int32_t k = 0; k < channelCount; ++k) {
        T* out = dst[sourceChannel >= 0 ? (dstChannel < 0 ? 0 : dstChannel) : k] + dstOffset;
        if (src == nullptr) {
            ZeroArray(out, n);
            continue;
        }
        if (format.encoding == EEncoding::Unknown)
            continue;
        const int32_t channel = firstChannel + k;
        const auto* bytes = static_cast<const uint8_t*>(src);
        const int64_t stride = int64_t(sourceChannels) * format.bytes;
        const uint8_t* p = bytes + (frameOffset * sourceChannels + channel) * format.bytes;
        DecodeChannel(p, stride, n, out, format);
    }
}

template <typename T>
void Encode(const T* const* src, int32_t srcOffset, int32_t channelCount, int32_t n, void* dst, int64_t dstFrameOffset,
            int32_t word)
{
    if (n <= 0 || src == nullptr || dst == nullptr)
        return;
    const TFormat format = Classify(word);
    if (format.encoding == EEncoding::Unknown)
        return;
    auto* bytes = static_cast<uint8_t*>(dst) + dstFrameOffset * channelCount * format.bytes;
    const int64_t stride = int64_t(channelCount) * format.bytes;
    constexpr bool fromFloat = sizeof(T) == sizeof(float);
    for (int32_t c = 0; c < channelCount; ++c) {
        const T* in = src[c] + srcOffset;
        uint8_t* p = bytes + int64_t(c) * format.bytes;
        if constexpr (fromFloat) {
            if (format.encoding == EEncoding::Float32) {
                // A float written as float keeps every bit.
                for (int32_t i = 0; i < n; ++i, p += stride)
                    WriteBytes(p, std::bit_cast<uint32_t>(in[i]), 4, format.bigEndian);
                continue;
            }
        }
        for (int32_t i = 0; i < n; ++i, p += stride)
            EncodeSample(p, double(in[i]), format, fromFloat);
    }
}

template <typename T, typename Bits>
void Sanitize(T* x, int32_t n, Bits exponentMask)
{
    if (n <= 0)
        return;
    Bits any = 0;
    for (int32_t i = 0; i < n; ++i)
        any |= std::bit_cast<Bits>(x[i]);
    if ((any & exponentMask) != exponentMask)
        return; // no exponent field can be all ones
    for (int32_t i = 0; i < n; ++i) {
        if ((std::bit_cast<Bits>(x[i]) & exponentMask) != exponentMask)
            continue;
        if (std::isnan(x[i]))
            x[i] = T(0);
        else
            x[i] = x[i] > 0 ? T(1) : T(-1);
    }
}

} // namespace

void DecodeInterleavedToFloat(const void* src, int64_t frameOffset, int32_t sourceChannels, int32_t sourceChannel,
                              int32_t n, float* const* dst, int32_t dstOffset, int32_t dstChannel, int32_t format)
{
    Decode(src, frameOffset, sourceChannels, sourceChannel, n, dst, dstOffset, dstChannel, format);
}

void DecodeInterleavedToDouble(const void* src, int64_t frameOffset, int32_t sourceChannels, int32_t sourceChannel,
                               int32_t n, double* const* dst, int32_t dstOffset, int32_t dstChannel, int32_t format)
{
    Decode(src, frameOffset, sourceChannels, sourceChannel, n, dst, dstOffset, dstChannel, format);
}

void EncodeFloatToInterleaved(const float* const* src, int32_t srcOffset, int32_t channelCount, int32_t n, void* dst,
                              int32_t format)
{
    Encode(src, srcOffset, channelCount, n, dst, 0, format);
}

void EncodeDoubleToInterleaved(const double* const* src, int32_t srcOffset, int32_t channelCount, int32_t n, void* dst,
                               int64_t dstFrameOffset, int32_t format)
{
    Encode(src, srcOffset, channelCount, n, dst, dstFrameOffset, format);
}

int16_t ReadSampleAsInt16(const void* raw, int64_t frame, int32_t channels, int32_t format)
{
    if (raw == nullptr)
        return 0;
    const TFormat f = Classify(format);
    if (f.encoding == EEncoding::Unknown)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(raw) + frame * channels * f.bytes;
    const TEightBitDecodeTables& tables = EightBitDecodeTables();
    switch (f.encoding) {
    case EEncoding::Int16:
        return int16_t(ReadBytes(p, 2, f.bigEndian));
    case EEncoding::Int24In32Low:
    case EEncoding::Int24In32High:
        return int16_t(int32_t(uint32_t(ReadBytes(p, 4, false))) >> 16);
    case EEncoding::Int32:
        return int16_t(int32_t(uint32_t(ReadBytes(p, 4, f.bigEndian))) >> 16);
    case EEncoding::Int24Packed:
        return int16_t(SignExtend24(uint32_t(ReadBytes(p, 3, f.bigEndian))) >> 8);
    case EEncoding::Int20Packed:
        if (f.bigEndian)
            return int16_t(uint16_t(p[0]) << 8 | p[1]);
        if (f.leftAligned20)
            return int16_t(SignExtend24(uint32_t(ReadBytes(p, 3, false))) >> 8);
        return int16_t((int32_t(uint32_t(ReadBytes(p, 3, false)) << 12) >> 12) >> 4);
    case EEncoding::Float32:
    case EEncoding::Float64:
        return int16_t(Encode24(DecodeSample(p, f)) >> 8);
    case EEncoding::MuLaw:
        return Int16FromMuLaw(p[0]);
    case EEncoding::ALaw:
        return Int16FromALaw(p[0]);
    case EEncoding::Int8Signed:
        return tables.fromSigned[p[0]];
    case EEncoding::Int8Unsigned:
        return tables.fromUnsigned[p[0]];
    case EEncoding::Unknown:
        break;
    }
    return 0;
}

void SanitizeFloats(float* x, int32_t n)
{
    Sanitize<float, uint32_t>(x, n, 0x7F800000u);
}

void SanitizeDoubles(double* x, int32_t n)
{
    Sanitize<double, uint64_t>(x, n, 0x7FF0000000000000ull);
}

namespace {

// The segment of a value: the position of its highest set bit, counted so
// that 0 and 1 share segment 0.
int32_t Segment(int32_t value)
{
    int32_t segment = 0;
    while (value > 1) {
        value >>= 1;
        ++segment;
    }
    return segment;
}

} // namespace

uint8_t MuLawFromInt16(int32_t value)
{
    int32_t magnitude = value < 0 ? -value : value;
    magnitude = magnitude < 32636 ? magnitude + 132 : 32767;
    const int32_t exponent = std::min(Segment(magnitude >> 7), 7);
    const int32_t mantissa = (magnitude >> (exponent + 3)) & 15;
    const uint8_t code = uint8_t(mantissa | exponent << 4 | (value < 0 ? 0x80 : 0));
    const uint8_t inverted = uint8_t(~code);
    return inverted == 0 ? 0x02 : inverted;
}

uint8_t ALawFromInt16(int32_t value)
{
    const int32_t mask = value >= 0 ? 0x80 : 0;
    int32_t magnitude = value < 0 ? -value : value;
    magnitude = std::min(magnitude, 31744);
    if (magnitude < 256)
        return uint8_t(mask ^ (magnitude >> 4) ^ 0x55);
    const int32_t exponent = std::min(Segment(magnitude >> 8) + 1, 7);
    const int32_t mantissa = (magnitude >> (exponent + 3)) & 15;
    return uint8_t(mask ^ (mantissa | exponent << 4) ^ 0x55);
}

int16_t Int16FromMuLaw(uint8_t code)
{
    const int32_t u = uint8_t(~code);
    const int32_t exponent = (u >> 4) & 7;
    const int32_t mantissa = u & 15;
    const int32_t magnitude = (((mantissa << 3) + 132) << exponent) - 132;
    return int16_t((u & 0x80) ? -magnitude : magnitude);
}

int16_t Int16FromALaw(uint8_t code)
{
    const int32_t a = code ^ 0x55;
    int32_t magnitude = (a & 15) << 4;
    const int32_t segment = (a & 0x70) >> 4;
    if (segment == 0)
        magnitude += 8;
    else
        magnitude = (magnitude + 0x108) << (segment - 1);
    return int16_t((a & 0x80) ? magnitude : -magnitude);
}
