#pragma once

// One biquad section over single-precision samples. The taps are stored as
// floats (b0, b1, b2, a0, a1, a2 with a0 = 1); the section runs in double
// precision, so that the low K-weighting poles near the unit circle keep
// their accuracy.

#include "dsp/tools/dynamic_tool.h"

#include <cstdint>
#include <type_traits>

namespace Halvorn::DSP::Tool::Filter {

template <int Sections, typename T, typename Impl>
class IIRBiQuadFilter : public BaseDynamicTool
{
    static_assert(Sections == 1 && std::is_same_v<T, float>, "one single-precision section");

public:
    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;
    // Zeroes the delay line.
    void reset() override;

    // Keeps the delay line, so that a change of coefficients does not click.
    void setCoefficients(float b0, float b1, float b2, float a1, float a2);
    const float* taps() const { return m_taps; }

    // n samples from source to destination (may be the same array).
    // real-time: no locks, no allocation
    void filter(const float* source, float* destination, int32_t n);

private:
    float m_taps[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    double m_delay[2] = {0.0, 0.0};
};

} // namespace Halvorn::DSP::Tool::Filter
