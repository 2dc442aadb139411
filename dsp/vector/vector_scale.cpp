#include "dsp/vector/vector_scale.h"

#include "dsp/vector/vector_copy.h"
#include "dsp/vector/vector_kernel.h"

namespace {

KZ_VECTOR_KERNEL void ScaleKernel(double gain, double* KZ_RESTRICT samples, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        samples[i] *= gain;
}

KZ_VECTOR_KERNEL void ScaleKernel32(float gain, float* KZ_RESTRICT samples, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        samples[i] *= gain;
}

KZ_VECTOR_KERNEL void ScaleOutOfPlace(double gain, const double* KZ_RESTRICT source,
                                      double* KZ_RESTRICT destination, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        destination[i] = source[i] * gain;
}

} // namespace

void VectorScaleInPlace(double gain, double* samples, int64_t count)
{
    if (count <= 0 || gain == 1.0)
        return;
    ScaleKernel(gain, samples, count);
}

void VectorScaleInPlace32(float gain, float* samples, int32_t count)
{
    if (count <= 0 || gain == 1.0f)
        return;
    ScaleKernel32(gain, samples, count);
}

void VectorScale(double gain, const double* source, double* destination, int32_t count)
{
    if (count <= 0)
        return;
    if (source == destination) {
        VectorScaleInPlace(gain, destination, count);
        return;
    }
    if (gain == 1.0) {
        VectorCopy(source, destination, count);
        return;
    }
    ScaleOutOfPlace(gain, source, destination, count);
}
