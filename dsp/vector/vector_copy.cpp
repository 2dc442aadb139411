#include "dsp/vector/vector_copy.h"

#include "foundation/memory/fast_bytes.h"

#include <cstddef>

namespace {

constexpr int32_t kPlainLimit = 32;

template <typename T>
void Copy(const T* source, T* destination, int32_t n)
{
    if (n <= 0 || source == destination)
        return;
    if (n > kPlainLimit) {
        FastCopyBytes(source, destination, sizeof(T) * std::size_t(n));
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        destination[i] = source[i];
}

template <typename T>
void Zero(T* destination, int32_t n)
{
    if (n <= 0)
        return;
    if (n > kPlainLimit) {
        FastZeroBytes(destination, sizeof(T) * std::size_t(n));
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        destination[i] = T(0);
}

} // namespace

void VectorCopy(const double* source, double* destination, int32_t n)
{
    Copy(source, destination, n);
}

void VectorCopy32(const float* source, float* destination, int32_t n)
{
    Copy(source, destination, n);
}

void VectorZero(double* destination, int32_t n)
{
    Zero(destination, n);
}

void VectorZero32(float* destination, int32_t n)
{
    Zero(destination, n);
}
