#include "dsp/tools/iir_biquad_filter.h"



#include <cmath>

namespace Halvorn::DSP::Tool::Filter {

template <int Sections, typename T, typename Impl>
bool IIRBiQuadFilter<Sections, T, Impl>::activate()
{
    m_active = true;
    reset();
    return false;
}

template <int Sections, typename T, typename Impl>
bool IIRBiQuadFilter<Sections, T, Impl>::deactivate()
{
    m_active = false;
    return false;
}

template <int Sections, typename T, typename Impl>
void IIRBiQuadFilter<Sections, T, Impl>::reset()
{
    m_delay[0] = 0.0;
    m_delay[1] = 0.0;
}

template <int Sections, typename T, typename Impl>
void IIRBiQuadFilter<Sections, T, Impl>::setCoefficients(float b0, float b1, float b2, float a1, float a2)
{
    m_taps[0] = b0;
    m_taps[1] = b1;
    m_taps[2] = b2;
    m_taps[3] = 1.0f;
    m_taps[4] = a1;
    m_taps[5] = a2;
}

template <int Sections, typename T, typename Impl>
void IIRBiQuadFilter<Sections, T, Impl>::filter(const float* source, float* destination, int32_t n)
{
    // Transposed direct form II.
    const double b0 = m_taps[0], b1 = m_taps[1], b2 = m_taps[2], a1 = m_taps[4], a2 = m_taps[5];
    double z1 = m_delay[0], z2 = m_delay[1];
    for (int32_t i = 0; i < n; ++i) {
        const double x = source[i];
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        destination[i] = float(y);
    }
    // A decayed state would otherwise sink into denormals over silence.
    m_delay[0] = std::abs(z1) < 1e-200 ? 0.0 : z1;
    m_delay[1] = std::abs(z2) < 1e-200 ? 0.0 : z2;
}

template class IIRBiQuadFilter<1, float, std::integral_constant<ImplType, ImplType::Tool>>;

} // namespace Halvorn::DSP::Tool::Filter
