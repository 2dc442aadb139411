#include "foundation/memory/fast_bytes.h"

#include <algorithm>
#include <cstring>

void FastCopyBytes(const void* source, void* destination, std::size_t n)
{
    if (source == destination || n == 0)
        return;
    std::memcpy(destination, source, n);
}

void FastMoveBytes(const void* source, void* destination, std::size_t n)
{
    if (source == destination || n == 0)
        return;
    std::memmove(destination, source, n);
}

void FastZeroBytes(void* destination, std::size_t n)
{
    if (n == 0)
        return;
    std::memset(destination, 0, n);
}

void FastFillInt32(int32_t* destination, int32_t value, int32_t count)
{
    if (count > 0)
        std::fill_n(destination, count, value);
}

void FastFillFloat(float* destination, float value, int32_t count)
{
    if (count > 0)
        std::fill_n(destination, count, value);
}

void FastFillDouble(double* destination, double value, int32_t count)
{
    if (count > 0)
        std::fill_n(destination, count, value);
}
