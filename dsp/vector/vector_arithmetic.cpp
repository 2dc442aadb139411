#include "dsp/vector/vector_arithmetic.h"

#include "dsp/vector/vector_copy.h"
#include "dsp/vector/vector_kernel.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

template <typename T>
KZ_VECTOR_KERNEL void AddConstantKernel(T constant, T* KZ_RESTRICT x, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        x[i] += constant;
}

KZ_VECTOR_KERNEL void AddConstantOutOfPlace(double constant, const double* KZ_RESTRICT source,
                                            double* KZ_RESTRICT destination, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] = source[i] + constant;
}

// Sources may be the destination itself, so no restrict on them.
template <typename T>
KZ_VECTOR_KERNEL void AccumulateKernel(const T* source, T* destination, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] += source[i];
}

template <typename T>
KZ_VECTOR_KERNEL void AddKernel(const T* a, const T* b, T* destination, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] = a[i] + b[i];
}

template <typename T>
KZ_VECTOR_KERNEL void SubtractInPlaceKernel(const T* source, T* destination, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] = destination[i] - source[i];
}

KZ_VECTOR_KERNEL void SubtractKernel(const double* a, const double* b, double* destination, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] = a[i] - b[i];
}

template <typename T>
KZ_VECTOR_KERNEL void AddScaledKernel(const T* source, T gain, T* destination, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] += source[i] * gain;
}

template <typename T>
KZ_VECTOR_KERNEL void MultiplyKernel(const T* a, const T* b, T* destination, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] = a[i] * b[i];
}

KZ_VECTOR_KERNEL void AbsInt32Kernel(int32_t* KZ_RESTRICT x, int32_t n)
{
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = x[i];
        x[i] = v == lowest ? highest : (v < 0 ? -v : v);
    }
}

template <typename T>
KZ_VECTOR_KERNEL void AbsKernel(const T* source, T* destination, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        destination[i] = std::fabs(source[i]);
}

std::atomic<const double*> encoderWindow{nullptr};

} // namespace

void VectorAddConstantInPlace32(float constant, float* x, int32_t n)
{
    if (n <= 0 || constant == 0.0f)
        return;
    AddConstantKernel(constant, x, n);
}

void VectorAddConstantInPlace(double constant, double* x, int32_t n)
{
    if (n <= 0 || constant == 0.0)
        return;
    AddConstantKernel(constant, x, n);
}

void VectorAddConstant(double constant, const double* source, double* destination, int32_t n)
{
    if (n <= 0)
        return;
    if (constant == 0.0) {
        VectorCopy(source, destination, n);
        return;
    }
    if (source == destination) {
        AddConstantKernel(constant, destination, n);
        return;
    }
    AddConstantOutOfPlace(constant, source, destination, n);
}

void VectorAccumulate32(const float* source, float* destination, int32_t n)
{
    if (n > 0)
        AccumulateKernel(source, destination, n);
}

void VectorAccumulate(const double* source, double* destination, int32_t n)
{
    if (n > 0)
        AccumulateKernel(source, destination, n);
}

void VectorAdd32(const float* a, const float* b, float* destination, int32_t n)
{
    if (n > 0)
        AddKernel(a, b, destination, n);
}

void VectorAdd(const double* a, const double* b, double* destination, int32_t n)
{
    if (n > 0)
        AddKernel(a, b, destination, n);
}

void VectorSubtractInPlace32(const float* source, float* destination, int32_t n)
{
    if (n > 0)
        SubtractInPlaceKernel(source, destination, n);
}

void VectorSubtractInPlace(const double* source, double* destination, int32_t n)
{
    if (n > 0)
        SubtractInPlaceKernel(source, destination, n);
}

void VectorSubtract(const double* a, const double* b, double* destination, int32_t n)
{
    if (n > 0)
        SubtractKernel(a, b, destination, n);
}

void VectorAddScaled32(const float* source, float gain, float* destination, int32_t n)
{
    if (n <= 0)
        return;
    if (gain == 1.0f) {
        VectorAccumulate32(source, destination, n);
        return;
    }
    AddScaledKernel(source, gain, destination, n);
}

void VectorAddScaled(const double* source, double gain, double* destination, int32_t n)
{
    if (n <= 0)
        return;
    if (gain == 1.0) {
        VectorAccumulate(source, destination, n);
        return;
    }
    AddScaledKernel(source, gain, destination, n);
}

void VectorMultiplyInPlace32(const float* a, float* x, int32_t n)
{
    if (n > 0)
        MultiplyKernel(a, static_cast<const float*>(x), x, n);
}

void VectorMultiply32(const float* a, const float* b, float* destination, int32_t n)
{
    if (n > 0)
        MultiplyKernel(a, b, destination, n);
}

void VectorMultiply(const double* a, const double* b, double* destination, int32_t n)
{
    if (n > 0)
        MultiplyKernel(a, b, destination, n);
}

void VectorAbsInPlaceInt32(int32_t* x, int32_t n)
{
    if (n > 0)
        AbsInt32Kernel(x, n);
}

void VectorAbsInPlace32(float* x, int32_t n)
{
    if (n > 0)
        AbsKernel(static_cast<const float*>(x), x, n);
}

void VectorAbs(const double* source, double* destination, int32_t n)
{
    if (n > 0)
        AbsKernel(source, destination, n);
}

void SetEncoderWindowTable(const double* table1024)
{
    encoderWindow.store(table1024, std::memory_order_release);
}

const double* EncoderWindowTable()
{
    return encoderWindow.load(std::memory_order_acquire);
}

void ApplyEncoderWindow1024(double* x)
{
    const double* window = EncoderWindowTable();
    if (window == nullptr || x == nullptr)
        return;
    MultiplyKernel(static_cast<const double*>(x), window, x, 1024);
}
