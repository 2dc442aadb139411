#pragma once

// Extremes, sums and distances of sample arrays. The caller passes n >= 1
// unless an operation says what it answers for n <= 0. Sums and dot
// products may differ from a strictly sequential sum by the reassociation
// of their additions.

#include <cstdint>
#include <utility>

// real-time: no locks, no allocation (every function of this file)
// The largest value; with index, also the index of its first occurrence.
float VectorMax32(const float* x, int32_t n, int* index = nullptr);
int32_t VectorMinInt32(const int32_t* x, int32_t n);
// (minimum, maximum); (0, 0) for n <= 0.
std::pair<float, float> VectorMinMax32(const float* x, int32_t n);
std::pair<double, double> VectorMinMax(const double* x, int32_t n);
// The largest magnitude. With index: the index of the minimum when its
// magnitude is larger than the maximum's, else that of the maximum.
float VectorMaxAbs32(const float* x, int32_t n, int* index = nullptr);
// The peak of a channel.
double VectorMaxAbs(const double* x, int32_t n);
// Accumulated in 64 bits, saturated to 32 bits.
int32_t VectorSumInt32(const int32_t* x, int32_t n);
float VectorSum32(const float* x, int32_t n);
double VectorSum(const double* x, int32_t n);
void VectorDotProduct32(const float* a, const float* b, int32_t n, float* result);
// Exactly 512 elements.
void VectorDotProduct512(const double* a, const double* b, double* result);
// Sum of |a[i] - b[i]|; 0.0 when a or b is null or n <= 0.
double VectorL1Distance32(const float* a, const float* b, int32_t n);
double VectorL1Distance(const double* a, const double* b, int32_t n);
// trunc(percent / 100 x count), at most count - 1.
int PercentIndex(int count, float percent);
