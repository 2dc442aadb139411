#pragma once

// Scaling a block of samples in place.

#include <cstdint>

// real-time: no locks, no allocation
inline void VectorScaleInPlace(double gain, double* samples, int64_t count)
{
    if (gain == 1.0)
        return;
    for (int64_t i = 0; i < count; ++i)
        samples[i] *= gain;
}
