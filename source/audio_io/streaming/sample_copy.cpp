#include "source/audio_io/streaming/sample_copy.h"

#include "dsp/vector/vector_arithmetic.h"
#include "dsp/vector/vector_copy.h"
#include "dsp/vector/vector_scale.h"
#include "dsp/vector/vector_statistics.h"

#include <cmath>

namespace {

constexpr int32_t kShortRun = 32;

} // namespace

void CopySamples(const double* source, double* destination, int32_t n)
{
    if (n <= 0 || source == destination)
        return;
    if (n > kShortRun) {
        VectorCopy(source, destination, n);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        destination[i] = source[i];
}

void AddSamples(const double* source, double* destination, int32_t n)
{
    if (n <= 0)
        return;
    if (n > kShortRun) {
        VectorAdd(destination, source, destination, n);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        destination[i] += source[i];
}

void ZeroSamples(double* destination, int32_t n)
{
    if (n <= 0)
        return;
    if (n > kShortRun) {
        VectorZero(destination, n);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        destination[i] = 0.0;
}

bool IsSilent(const double* samples, int32_t n)
{
    for (int32_t start = 0; start < n; start += 64) {
        const int32_t end = start + 64 < n ? start + 64 : n;
        double any = 0.0;
        for (int32_t i = start; i < end; ++i)
            any += std::fabs(samples[i]);
        if (any != 0.0)
            return false;
    }
    return true;
}

void ZeroSamplesUnlessSilent(double* destination, int32_t n)
{
    if (n > 0 && !IsSilent(destination, n))
        ZeroSamples(destination, n);
}

void ScaleSamples(double gain, double* samples, int32_t n)
{
    if (n <= 0 || gain == 1.0)
        return;
    if (n > kShortRun) {
        VectorScaleInPlace(gain, samples, n);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        samples[i] *= gain;
}

double PeakOfSamples(const double* samples, int32_t n)
{
    if (n <= 0)
        return 0.0;
    if (n > kShortRun)
        return VectorMaxAbs(samples, n);
    double peak = 0.0;
    for (int32_t i = 0; i < n; ++i)
        peak = std::fmax(peak, std::fabs(samples[i]));
    return peak;
}
