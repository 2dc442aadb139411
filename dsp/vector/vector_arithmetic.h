#pragma once

// Block arithmetic on sample arrays: offsets, sums, accumulation, products
// and absolute values. In-place operations change the array named last.
// Nothing happens for a count of 0 or less; adding exactly 0.0 or scaling
// by exactly 1.0 is skipped (a NaN constant is neither and is applied).

#include <cstdint>

// real-time: no locks, no allocation (every function of this file)
void VectorAddConstantInPlace32(float constant, float* x, int32_t n);
void VectorAddConstantInPlace(double constant, double* x, int32_t n);
// constant 0.0 copies source to destination.
void VectorAddConstant(double constant, const double* source, double* destination, int32_t n);
void VectorAccumulate32(const float* source, float* destination, int32_t n);
void VectorAccumulate(const double* source, double* destination, int32_t n);
void VectorAdd32(const float* a, const float* b, float* destination, int32_t n);
void VectorAdd(const double* a, const double* b, double* destination, int32_t n);
// destination[i] -= source[i]
void VectorSubtractInPlace32(const float* source, float* destination, int32_t n);
void VectorSubtractInPlace(const double* source, double* destination, int32_t n);
// destination[i] = a[i] - b[i]
void VectorSubtract(const double* a, const double* b, double* destination, int32_t n);
// destination[i] += source[i] x gain; gain 1.0 accumulates.
void VectorAddScaled32(const float* source, float gain, float* destination, int32_t n);
void VectorAddScaled(const double* source, double gain, double* destination, int32_t n);
void VectorMultiplyInPlace32(const float* a, float* x, int32_t n);
void VectorMultiply32(const float* a, const float* b, float* destination, int32_t n);
void VectorMultiply(const double* a, const double* b, double* destination, int32_t n);
// Saturating: -2147483648 becomes 2147483647.
void VectorAbsInPlaceInt32(int32_t* x, int32_t n);
void VectorAbsInPlace32(float* x, int32_t n);
void VectorAbs(const double* source, double* destination, int32_t n);

// The 1024-point window of the MPEG-1 Layer II encoder, which the encoder
// owns and fills; it hands its table over here. Until then the window
// operation leaves the samples as they are.
void SetEncoderWindowTable(const double* table1024);
const double* EncoderWindowTable();
// x[i] *= window[i] for i < 1024.
void ApplyEncoderWindow1024(double* x);
