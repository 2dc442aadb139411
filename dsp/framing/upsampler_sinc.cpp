#include "dsp/framing/upsampler_sinc.h"

#include "dsp/vector/vector_copy.h"
#include "dsp/vector/vector_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Halvorn::DSP {

namespace {

// out[k] = sum over j of taps[j] x line[history + k - j], j ascending.
KZ_VECTOR_KERNEL void PhaseKernel(const float* KZ_RESTRICT taps, int32_t tapCount, const float* KZ_RESTRICT line,
                                  int32_t history, float* KZ_RESTRICT output, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        output[k] = 0.0f;
    for (int32_t j = 0; j < tapCount; ++j) {
        const float tap = taps[j];
        const float* source = line + history - j;
        for (int32_t k = 0; k < count; ++k)
            output[k] += tap * source[k];
    }
}

} // namespace

UpsamplerSinc::UpsamplerSinc(double sampleRate, int32_t maxBlockSize, float factor)
    : Algo<double>(sampleRate, maxBlockSize)
    , m_factor(factor)
{
}

UpsamplerSinc::~UpsamplerSinc() = default;

int32_t UpsamplerSinc::setupChannels(int32_t inputs, int32_t outputs, int32_t)
{
    return inputs == 1 && outputs == 1 ? 0 : 1;
}

void UpsamplerSinc::setEnabled(bool enabled)
{
    Algo<double>::setEnabled(enabled);
    if (!enabled)
        reset();
}

bool UpsamplerSinc::activate()
{
    (void)deactivate();
    m_deactivated = false;
    if (!(m_factor >= 1.0f && m_factor <= kMaxFactor) || m_maxBlockSize <= 0)
        return true;

    const int32_t tapCount = 1 - int32_t(m_factor * -20.0f);
    m_centre = int32_t((tapCount - 1) * 0.5);
    m_kernel.allocate(tapCount);
    float* kernel = m_kernel.data();
    kernel[m_centre] = 1.0f;
    const float step = 1.0f / m_factor;
    double x = 0.0;
    for (int32_t k = 1; m_centre + k < tapCount; ++k) {
        x += step;
        const double a = x * 3.1415927410125732;
        const float value = float(std::sin(a) / a);
        kernel[m_centre + k] = value;
        if (m_centre - k >= 0)
            kernel[m_centre - k] = value;
    }
    const float theta = 6.2831854820251465f / float(tapCount - 1);
    // The window is computed on the first half and mirrored: the float
    // angles of the two halves differ in their last bits.
    for (int32_t i = 0; i <= m_centre; ++i) {
        const double window = 0.42 - 0.5 * std::cos(double(i * theta)) + 0.08 * std::cos(double(2 * i * theta));
        kernel[i] = float(kernel[i] * window);
        if (tapCount - 1 - i != i)
            kernel[tapCount - 1 - i] = float(kernel[tapCount - 1 - i] * window);
    }

    const int32_t upsampledBlock = int32_t(float(m_maxBlockSize) * m_factor);
    m_fir = std::make_unique<Fir>(float(m_factor * m_sampleRate), upsampledBlock, tapCount, kernel);
    m_output.allocate(upsampledBlock);
    m_stuffing.allocate(upsampledBlock);

    if (m_factor == std::floor(m_factor)) {
        m_wholeFactor = int32_t(m_factor);
        const int32_t phaseTaps = (tapCount + m_wholeFactor - 1) / m_wholeFactor;
        m_historyLength = phaseTaps - 1;
        m_phaseTaps.allocate(int64_t(phaseTaps) * m_wholeFactor);
        for (int32_t p = 0; p < m_wholeFactor; ++p)
            for (int32_t j = 0; p + j * m_wholeFactor < tapCount; ++j)
                m_phaseTaps[int64_t(p) * phaseTaps + j] = kernel[p + j * m_wholeFactor];
        m_inputLine.allocate(int64_t(m_historyLength) + m_maxBlockSize);
        m_phaseOutput.allocate(int64_t(m_wholeFactor) * m_maxBlockSize);
    }
    m_position = 0;
    m_activated = true;
    return false;
}

bool UpsamplerSinc::deactivate()
{
    m_kernel.release();
    m_fir.reset();
    m_output.release();
    m_stuffing.release();
    m_inputLine.release();
    m_phaseTaps.release();
    m_phaseOutput.release();
    m_wholeFactor = 0;
    m_historyLength = 0;
    m_activated = false;
    m_deactivated = true;
    return false;
}

void UpsamplerSinc::reset()
{
    m_position = 0;
    if (m_fir)
        m_fir->reset();
    m_inputLine.zero();
}

void UpsamplerSinc::upsample(const float* input, float* output, int32_t count)
{
    if (!m_activated)
        return;
    while (count > 0) {
        const int32_t piece = std::min(count, m_maxBlockSize);
        const int32_t written = int32_t(float(piece) * m_factor);
        if (m_wholeFactor > 0)
            upsamplePolyphase(input, output, piece);
        else
            upsampleBlock(input, output, m_stuffing.data(), piece);
        input += piece;
        output += written;
        count -= piece;
    }
}

float* UpsamplerSinc::upsampleToInternal(const float* input, int32_t count)
{
    if (!m_activated)
        return nullptr;
    count = std::min(count, m_maxBlockSize);
    if (m_wholeFactor > 0)
        upsamplePolyphase(input, m_output.data(), count);
    else
        upsampleBlock(input, m_output.data(), m_stuffing.data(), count);
    return m_output.data();
}

void UpsamplerSinc::upsampleBlock(const float* input, float* output, float* stuffing, int32_t count)
{
    const int32_t m = int32_t(float(count) * m_factor);
    const int32_t room = int32_t(m_stuffing.size());
    VectorZero32(stuffing, m);
    for (int32_t i = 0; i < count; ++i) {
        if (m_position >= 0 && m_position < room)
            stuffing[m_position] = input[i];
        m_position = int32_t(float(m_position) + m_factor);
    }
    m_position -= m;
    m_fir->filter(stuffing, output, m);
}

void UpsamplerSinc::upsamplePolyphase(const float* input, float* output, int32_t count)
{
    const int32_t factor = m_wholeFactor;
    const int32_t phaseTaps = m_historyLength + 1;
    float* line = m_inputLine.data();
    VectorCopy32(input, line + m_historyLength, count);
    for (int32_t p = 0; p < factor; ++p) {
        const int32_t taps = (int32_t(m_kernel.size()) - p + factor - 1) / factor;
        PhaseKernel(m_phaseTaps.data() + int64_t(p) * phaseTaps, taps, line, m_historyLength,
                    m_phaseOutput.data() + int64_t(p) * m_maxBlockSize, count);
    }
    for (int32_t p = 0; p < factor; ++p) {
        const float* phase = m_phaseOutput.data() + int64_t(p) * m_maxBlockSize;
        for (int32_t k = 0; k < count; ++k)
            output[int64_t(k) * factor + p] = phase[k];
    }
    std::memmove(line, line + count, std::size_t(m_historyLength) * sizeof(float));
}

} // namespace Halvorn::DSP
