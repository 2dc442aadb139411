#include "dsp/vector/vector_conversion.h"

#include "dsp/vector/vector_kernel.h"
#include "dsp/vector/vector_scale.h"

#include <cfloat>
#include <cmath>

namespace {

template <typename From, typename To>
KZ_VECTOR_KERNEL void ConvertScaled(const From* KZ_RESTRICT source, To* KZ_RESTRICT destination, int32_t n,
                                    To scale)
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] = To(source[i]) * scale;
}

template <typename From, typename To>
KZ_VECTOR_KERNEL void Convert(const From* KZ_RESTRICT source, To* KZ_RESTRICT destination, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] = To(source[i]);
}

KZ_VECTOR_KERNEL void NarrowClamped(const double* KZ_RESTRICT source, float* KZ_RESTRICT destination, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        double v = source[i];
        v = v > double(FLT_MAX) ? double(FLT_MAX) : v;
        v = v < -double(FLT_MAX) ? -double(FLT_MAX) : v;
        destination[i] = float(v);
    }
}

// Truncation toward zero of value x scale, saturated to [low, high]. The
// comparisons come first, so out-of-range values never reach the integer
// conversion (NaN becomes 0).
template <typename Int>
Int TruncateSaturated(double scaled, double low, double high)
{
    if (scaled >= high)
        return Int(high);
    if (scaled <= low)
        return Int(low);
    if (!(scaled == scaled))
        return 0;
    return Int(scaled);
}

} // namespace

void VectorInt32ToDouble(const int32_t* source, double* destination, int32_t n)
{
    if (n > 0)
        Convert(source, destination, n);
}

void VectorFloatToDouble(const float* source, double* destination, int32_t n)
{
    if (n > 0)
        Convert(source, destination, n);
}

void VectorDoubleToFloat(const double* source, float* destination, int32_t n)
{
    if (source == nullptr || destination == nullptr || n <= 0)
        return;
    NarrowClamped(source, destination, n);
}

void ChannelsFloatToDouble(const float* const* source, double* const* destination, int32_t channelCount, int32_t n)
{
    for (int32_t c = 0; c < channelCount; ++c)
        VectorFloatToDouble(source[c], destination[c], n);
}

void ChannelsDoubleToFloat(const double* const* source, float* const* destination, int32_t channelCount, int32_t n)
{
    for (int32_t c = 0; c < channelCount; ++c)
        VectorDoubleToFloat(source[c], destination[c], n);
}

void VectorFloatToInt16(const float* source, int16_t* destination, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] = TruncateSaturated<int16_t>(double(source[i]) * 32768.0, -32768.0, 32767.0);
}

void VectorInt16ToFloat(const int16_t* source, float* destination, int32_t n)
{
    if (n > 0)
        ConvertScaled(source, destination, n, 1.0f / 32768.0f);
}

void VectorInt16ToDouble(const int16_t* source, double* destination, int32_t n)
{
    if (n > 0)
        ConvertScaled(source, destination, n, 1.0 / 32768.0);
}

void VectorInt24ToFloat(const uint8_t* source, float* destination, int32_t n)
{
    if (n <= 0)
        return;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* bytes = source + 3 * i;
        const int32_t value = int32_t(uint32_t(bytes[0]) << 8 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 24) >> 8;
        destination[i] = float(value);
    }
    VectorScaleInPlace32(1.1920928955078125e-07f, destination, n);
}

void VectorInt32ToFloat(const int32_t* source, float* destination, int32_t n)
{
    // Through double, so that the division by 2^31 rounds once.
    for (int32_t i = 0; i < n; ++i)
        destination[i] = float(double(source[i]) / 2147483648.0);
}

void VectorInt32ToDoubleScaled(const int32_t* source, double* destination, int32_t n)
{
    if (n > 0)
        ConvertScaled(source, destination, n, 1.0 / 2147483648.0);
}

void VectorDoubleToInt32(const double* source, int32_t* destination, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] = TruncateSaturated<int32_t>(source[i] * 2147483648.0, -2147483648.0, 2147483647.0);
}
