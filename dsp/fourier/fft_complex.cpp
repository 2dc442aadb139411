#include "dsp/fourier/fft_complex.h"

#include "dsp/vector/vector_scale.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

namespace Halvorn::DSP::Tool::Transform {

namespace {

// FFTW's planner is not thread-safe; its execution is.
std::mutex& PlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

FFTComplexDouble::FFTComplexDouble(EDirection direction, bool scaleInverse)
    : m_direction(direction)
    , m_scaleInverse(scaleInverse)
{
}

FFTComplexDouble::~FFTComplexDouble()
{
    (void)deactivate();
}

bool FFTComplexDouble::activate()
{
    (void)deactivate();
    m_active = true;
    if (m_length < 1 || m_length > (1 << 30))
        return true;
    m_order = 0;
    while ((int64_t(1) << m_order) < m_length)
        ++m_order;
    m_size = 1 << m_order;
    try {
        m_buffer.allocate(2 * int64_t(m_size));
        m_output.allocate(2 * int64_t(m_size));
    } catch (const std::bad_alloc&) {
        return true;
    }
    auto* data = reinterpret_cast<fftw_complex*>(m_buffer.data());
    auto* output = reinterpret_cast<fftw_complex*>(m_output.data());
    std::lock_guard<std::mutex> lock(PlannerMutex());
    // Out of place: FFTW's in-place plans may allocate work space when they run.
    fftw_plan plan = fftw_plan_dft_1d(m_size, data, output,
                                      m_direction == EDirection::Forward ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    m_plan = plan;
    return plan == nullptr;
}

bool FFTComplexDouble::deactivate()
{
    if (m_plan) {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        fftw_destroy_plan(static_cast<fftw_plan>(m_plan));
        m_plan = nullptr;
    }
    m_buffer.release();
    m_output.release();
    m_active = false;
    return false;
}

void FFTComplexDouble::transform(const double* realIn, const double* imagIn, double* realOut, double* imagOut)
{
    if (!m_plan)
        return;
    // The plan runs on the tool's own interleaved buffers, so any arrays may
    // be given, the same or not.
    double* data = m_buffer.data();
    for (int32_t i = 0; i < m_size; ++i) {
        data[2 * i] = realIn[i];
        data[2 * i + 1] = imagIn[i];
    }
    fftw_execute(static_cast<fftw_plan>(m_plan));
    const double* result = m_output.data();
    for (int32_t i = 0; i < m_size; ++i) {
        realOut[i] = result[2 * i];
        imagOut[i] = result[2 * i + 1];
    }
    if (m_direction == EDirection::Inverse && m_scaleInverse) {
        VectorScaleInPlace(1.0 / m_size, realOut, m_size);
        VectorScaleInPlace(1.0 / m_size, imagOut, m_size);
    }
}

} // namespace Halvorn::DSP::Tool::Transform
