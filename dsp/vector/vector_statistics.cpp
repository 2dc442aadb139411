#include "dsp/vector/vector_statistics.h"

#include "dsp/vector/vector_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Four independent lanes let the compiler keep the reductions in vector
// registers without reordering a single chain of additions.
constexpr int32_t kLanes = 4;

template <typename T>
KZ_VECTOR_KERNEL T SumKernel(const T* KZ_RESTRICT x, int32_t n)
{
    T lanes[kLanes] = {};
    int32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int32_t k = 0; k < kLanes; ++k)
            lanes[k] += x[i + k];
    }
    T sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    for (; i < n; ++i)
        sum += x[i];
    return sum;
}

template <typename T>
KZ_VECTOR_KERNEL T DotKernel(const T* KZ_RESTRICT a, const T* KZ_RESTRICT b, int32_t n)
{
    T lanes[kLanes] = {};
    int32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int32_t k = 0; k < kLanes; ++k)
            lanes[k] += a[i + k] * b[i + k];
    }
    T sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    for (; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

template <typename T>
KZ_VECTOR_KERNEL double L1Kernel(const T* KZ_RESTRICT a, const T* KZ_RESTRICT b, int32_t n)
{
    T lanes[kLanes] = {};
    int32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int32_t k = 0; k < kLanes; ++k)
            lanes[k] += std::fabs(a[i + k] - b[i + k]);
    }
    T sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    for (; i < n; ++i)
        sum += std::fabs(a[i] - b[i]);
    return double(sum);
}

// Peaks are magnitudes, so a plain greater-than keeps the lanes branch free.
template <typename T>
KZ_VECTOR_KERNEL T MaxAbsKernel(const T* KZ_RESTRICT x, int32_t n)
{
    T lanes[kLanes] = {};
    int32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int32_t k = 0; k < kLanes; ++k) {
            const T magnitude = std::fabs(x[i + k]);
            lanes[k] = magnitude > lanes[k] ? magnitude : lanes[k];
        }
    }
    T peak = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    for (; i < n; ++i) {
        const T magnitude = std::fabs(x[i]);
        peak = magnitude > peak ? magnitude : peak;
    }
    return peak;
}

template <typename T>
KZ_VECTOR_KERNEL std::pair<T, T> MinMaxKernel(const T* KZ_RESTRICT x, int32_t n)
{
    T low = x[0];
    T high = x[0];
    for (int32_t i = 1; i < n; ++i) {
        low = x[i] < low ? x[i] : low;
        high = x[i] > high ? x[i] : high;
    }
    return {low, high};
}

} // namespace

float VectorMax32(const float* x, int32_t n, int* index)
{
    float best = x[0];
    int bestIndex = 0;
    for (int32_t i = 1; i < n; ++i) {
        if (x[i] > best) {
            best = x[i];
            bestIndex = i;
        }
    }
    if (index)
        *index = bestIndex;
    return best;
}

int32_t VectorMinInt32(const int32_t* x, int32_t n)
{
    int32_t low = x[0];
    for (int32_t i = 1; i < n; ++i)
        low = std::min(low, x[i]);
    return low;
}

std::pair<float, float> VectorMinMax32(const float* x, int32_t n)
{
    if (n <= 0)
        return {0.0f, 0.0f};
    return MinMaxKernel(x, n);
}

std::pair<double, double> VectorMinMax(const double* x, int32_t n)
{
    if (n <= 0)
        return {0.0, 0.0};
    return MinMaxKernel(x, n);
}

float VectorMaxAbs32(const float* x, int32_t n, int* index)
{
    if (index == nullptr)
        return n <= 0 ? 0.0f : MaxAbsKernel(x, n);
    // The first occurrences of the minimum and of the maximum.
    float low = x[0];
    float high = x[0];
    int lowIndex = 0;
    int highIndex = 0;
    for (int32_t i = 1; i < n; ++i) {
        if (x[i] < low) {
            low = x[i];
            lowIndex = i;
        }
        if (x[i] > high) {
            high = x[i];
            highIndex = i;
        }
    }
    if (std::fabs(low) > std::fabs(high)) {
        *index = lowIndex;
        return std::fabs(low);
    }
    *index = highIndex;
    return std::fabs(high);
}

double VectorMaxAbs(const double* x, int32_t n)
{
    return n <= 0 ? 0.0 : MaxAbsKernel(x, n);
}

int32_t VectorSumInt32(const int32_t* x, int32_t n)
{
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += x[i];
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

float VectorSum32(const float* x, int32_t n)
{
    return n <= 0 ? 0.0f : SumKernel(x, n);
}

double VectorSum(const double* x, int32_t n)
{
    return n <= 0 ? 0.0 : SumKernel(x, n);
}

void VectorDotProduct32(const float* a, const float* b, int32_t n, float* result)
{
    *result = n <= 0 ? 0.0f : DotKernel(a, b, n);
}

void VectorDotProduct512(const double* a, const double* b, double* result)
{
    *result = DotKernel(a, b, 512);
}

double VectorL1Distance32(const float* a, const float* b, int32_t n)
{
    if (a == nullptr || b == nullptr || n <= 0)
        return 0.0;
    return L1Kernel(a, b, n);
}

double VectorL1Distance(const double* a, const double* b, int32_t n)
{
    if (a == nullptr || b == nullptr || n <= 0)
        return 0.0;
    return L1Kernel(a, b, n);
}

int PercentIndex(int count, float percent)
{
    const int index = int(std::trunc(double(percent) / 100.0 * double(count)));
    return std::min(index, count - 1);
}
