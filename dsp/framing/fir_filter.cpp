#include "dsp/framing/fir_filter.h"

#include "dsp/vector/vector_copy.h"
#include "dsp/vector/vector_kernel.h"

#include <algorithm>
#include <cstring>

namespace Halvorn::DSP {

namespace {

// y[i] = sum over t of taps[t] x line[history + i - t], the taps in
// ascending order, so that a zero-stuffed input gives the same sums as its
// polyphase form. The loop over outputs is the inner one: it vectorises.
KZ_VECTOR_KERNEL void FirKernel(const float* KZ_RESTRICT taps, int32_t tapCount, const float* KZ_RESTRICT line,
                                float* KZ_RESTRICT output, int32_t count)
{
    const int32_t history = tapCount - 1;
    for (int32_t i = 0; i < count; ++i)
        output[i] = 0.0f;
    for (int32_t t = 0; t < tapCount; ++t) {
        const float tap = taps[t];
        const float* source = line + history - t;
        for (int32_t i = 0; i < count; ++i)
            output[i] += tap * source[i];
    }
}

} // namespace

namespace Tool::Filter {

template <int MaxTaps, typename T, typename Impl>
bool FIRFilter<MaxTaps, T, Impl>::activate()
{
    m_active = true;
    std::fill(std::begin(m_delayLine), std::end(m_delayLine), 0.0f);
    if (m_tapCount <= 0 || m_tapCount > MaxTaps)
        return true;
    try {
        m_work.allocate(int64_t(MaxTaps - 1) + std::max(m_maxBlockSize, 1));
    } catch (const std::bad_alloc&) {
        return true;
    }
    return false;
}

template <int MaxTaps, typename T, typename Impl>
bool FIRFilter<MaxTaps, T, Impl>::deactivate()
{
    m_work.release();
    m_active = false;
    return false;
}

template <int MaxTaps, typename T, typename Impl>
void FIRFilter<MaxTaps, T, Impl>::reset()
{
    std::fill(std::begin(m_delayLine), std::end(m_delayLine), 0.0f);
}

template <int MaxTaps, typename T, typename Impl>
void FIRFilter<MaxTaps, T, Impl>::setTaps(const float* taps, int32_t count)
{
    std::fill(std::begin(m_taps), std::end(m_taps), 0.0f);
    m_tapCount = count;
    if (taps && count > 0)
        std::copy(taps, taps + std::min(count, MaxTaps), m_taps);
}

template <int MaxTaps, typename T, typename Impl>
void FIRFilter<MaxTaps, T, Impl>::filter(const float* input, float* output, int32_t count)
{
    if (!m_active || !m_work || m_tapCount <= 0 || m_tapCount > MaxTaps)
        return;
    const int32_t history = m_tapCount - 1;
    const int32_t room = int32_t(m_work.size()) - (MaxTaps - 1);
    float* line = m_work.data();
    while (count > 0) {
        const int32_t piece = std::min(count, room);
        VectorCopy32(m_delayLine, line, history);
        VectorCopy32(input, line + history, piece);
        FirKernel(m_taps, m_tapCount, line, output, piece);
        // The newest `history` samples of the line become the delay line.
        std::memmove(m_delayLine, line + piece, std::size_t(history) * sizeof(float));
        input += piece;
        output += piece;
        count -= piece;
    }
}

template class FIRFilter<512, float, std::integral_constant<ImplType, ImplType::Tool>>;

} // namespace Tool::Filter

Fir::Fir(float sampleRate, int32_t maxBlockSize, int32_t tapCount, const float* taps)
    : Algo<double>(sampleRate, maxBlockSize)
    , m_tapCount(tapCount)
{
    m_tool.setMaxBlockSize(maxBlockSize);
    m_tool.setTaps(taps, tapCount);
    if (m_tool.activate())
        (void)m_tool.deactivate();
    m_tool.reset();
}

Fir::~Fir()
{
    (void)m_tool.deactivate();
}

void Fir::setEnabled(bool enabled)
{
    Algo<double>::setEnabled(enabled);
    reset();
}

} // namespace Halvorn::DSP
