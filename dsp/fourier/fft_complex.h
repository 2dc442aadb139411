#pragma once

// A complex FFT over split real and imaginary double arrays (FFTW
// underneath, on an interleaved buffer of the tool's own). The length is rounded up to a power of two at activation;
// the forward transform is not scaled, the inverse one is scaled by 1 / N
// when asked to, so that forward then inverse gives the input back.

#include "dsp/framing/aligned_buffer.h"
#include "dsp/tools/dynamic_tool.h"

#include <cstdint>

namespace Halvorn::DSP::Tool::Transform {

class FFTComplexDouble : public BaseDynamicTool
{
public:
    enum class EDirection { Forward, Inverse };

    FFTComplexDouble(EDirection direction = EDirection::Forward, bool scaleInverse = true);
    ~FFTComplexDouble() override;
    FFTComplexDouble(const FFTComplexDouble&) = delete;
    FFTComplexDouble& operator=(const FFTComplexDouble&) = delete;

    void setLength(int32_t length) { m_length = length; }
    // Plans the transform; true (failure) for a length below 1 or a plan
    // FFTW cannot make.
    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;

    // Any of the arrays may coincide (in place). Nothing while inactive.
    // real-time: no locks, no allocation
    void transform(const double* realIn, const double* imagIn, double* realOut, double* imagOut);

    int32_t order() const { return m_order; }
    int32_t size() const { return m_size; }

private:
    EDirection m_direction;
    bool m_scaleInverse;
    int32_t m_length = 0;
    int32_t m_order = 0;
    int32_t m_size = 0;
    void* m_plan = nullptr;
    AlignedBuffer<double> m_buffer; // interleaved real and imaginary parts
    AlignedBuffer<double> m_output;
};

} // namespace Halvorn::DSP::Tool::Transform
