#pragma once

// Conversions between sample types. Integer samples are fractions of full
// scale: 16-bit by 32768, 24-bit by 2^23, 32-bit by 2^31. Conversions to
// integers truncate toward zero and saturate. Nothing for n <= 0.

#include <cstdint>

// real-time: no locks, no allocation (every function of this file)
void VectorInt32ToDouble(const int32_t* source, double* destination, int32_t n);
void VectorFloatToDouble(const float* source, double* destination, int32_t n);
// Clamped to the largest finite float magnitude; nothing for a null array.
void VectorDoubleToFloat(const double* source, float* destination, int32_t n);
// Per channel; nothing for a channel count of 0.
void ChannelsFloatToDouble(const float* const* source, double* const* destination, int32_t channelCount, int32_t n);
void ChannelsDoubleToFloat(const double* const* source, float* const* destination, int32_t channelCount, int32_t n);
void VectorFloatToInt16(const float* source, int16_t* destination, int32_t n);
void VectorInt16ToFloat(const int16_t* source, float* destination, int32_t n);
void VectorInt16ToDouble(const int16_t* source, double* destination, int32_t n);
// Packed little-endian signed 24-bit samples, 3 bytes each.
void VectorInt24ToFloat(const uint8_t* source, float* destination, int32_t n);
void VectorInt32ToFloat(const int32_t* source, float* destination, int32_t n);
void VectorInt32ToDoubleScaled(const int32_t* source, double* destination, int32_t n);
void VectorDoubleToInt32(const double* source, int32_t* destination, int32_t n);
