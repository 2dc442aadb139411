#include "dsp/fourier/block_processor.h"

#include "dsp/fourier/analysis_window.h"

#include <algorithm>
#include <cmath>

namespace Halvorn::Spectral {

BlockSpectralProcessor::BlockSpectralProcessor(float sampleRate)
    : BlockAlgorithm(sampleRate, 256)
{
}

BlockSpectralProcessor::~BlockSpectralProcessor() = default;

int32_t BlockSpectralProcessor::setChannels(int32_t inputs, int32_t outputs)
{
    const int32_t count = std::max(std::max(inputs, outputs), 0);
    if (count != m_channelCount) {
        const bool active = m_active;
        if (active)
            (void)deactivate();
        m_channelCount = count;
        if (active && activate())
            return 1;
    }
    return 0;
}

int32_t BlockSpectralProcessor::setLength(int32_t length)
{
    m_fftLength = std::max(length, 4);
    m_binCount = m_fftLength / 2 + 1;
    m_hop = m_fftLength / 4;
    return m_hop;
}

bool BlockSpectralProcessor::activate()
{
    m_blockLength = m_hop;
    (void)BlockAlgorithm::activate();
    const int32_t channels = m_channelCount;
    const int32_t n = m_fftLength;
    try {
        m_ring.allocate(int64_t(kRingFrames) * channels * n);
        m_histories.clear();
        m_gains.clear();
        m_magnitudes.clear();
        m_phases.clear();
        for (int32_t c = 0; c < channels; ++c) {
            m_histories.emplace_back(n - m_hop);
            m_gains.emplace_back(m_binCount);
            m_magnitudes.emplace_back(m_binCount);
            m_phases.emplace_back(m_binCount);
        }
        m_real.allocate(n);
        m_imag.allocate(n);
        m_zeroImag.allocate(n);
        m_scratch.allocate(n);
        m_analysisWindow.allocate(int64_t(n) + 1);
        m_synthesisWindow.allocate(int64_t(n) + 1);
    } catch (const std::bad_alloc&) {
        return true;
    }
    m_forward.setLength(n);
    m_inverse.setLength(n);
    return m_forward.activate() || m_inverse.activate();
}

bool BlockSpectralProcessor::deactivate()
{
    (void)m_forward.deactivate();
    (void)m_inverse.deactivate();
    m_ring.release();
    m_histories.clear();
    m_gains.clear();
    m_magnitudes.clear();
    m_phases.clear();
    m_real.release();
    m_imag.release();
    m_zeroImag.release();
    m_scratch.release();
    m_analysisWindow.release();
    m_synthesisWindow.release();
    return BlockAlgorithm::deactivate();
}

void BlockSpectralProcessor::reset()
{
    BlockAlgorithm::reset();
    m_ring.zero();
    for (auto& history : m_histories)
        history.zero();
    m_ringPosition = 0;
    m_zeroImag.zero();
    for (auto& gains : m_gains)
        std::fill(gains.data(), gains.data() + gains.size(), 1.0);
    rebuildWindows();
}

void BlockSpectralProcessor::rebuildWindows()
{
    if (!m_analysisWindow || !m_synthesisWindow)
        return;
    MakePeriodicWindow(m_analysisWindow.data(), m_fftLength, m_analysisWindowType);
    MakePeriodicWindow(m_synthesisWindow.data(), m_fftLength, m_synthesisWindowType);
    double sum = 0.0;
    for (int32_t i = 0; i < m_fftLength; ++i)
        sum += m_analysisWindow[i] * m_synthesisWindow[i];
    m_overlapAddGain = sum != 0.0 ? double(m_hop) / sum : 1.0;
}

void BlockSpectralProcessor::setGains(const float* const* gains)
{
    for (int32_t c = 0; c < int32_t(m_gains.size()); ++c)
        for (int32_t b = 0; b < m_binCount; ++b)
            m_gains[std::size_t(c)][b] = gains[c][b];
}

void BlockSpectralProcessor::transformFrame(int32_t channel, double* frame)
{
    const int32_t n = m_fftLength;
    double* real = m_real.data();
    double* imag = m_imag.data();
    for (int32_t i = 0; i < n; ++i) {
        real[i] = frame[i] * m_analysisWindow[i];
        imag[i] = 0.0;
    }
    m_forward.transform(real, imag, real, imag);
    const double* gains = m_gains[std::size_t(channel)].data();
    double* magnitudes = m_magnitudes[std::size_t(channel)].data();
    double* phases = m_phases[std::size_t(channel)].data();
    for (int32_t b = 0; b < m_binCount; ++b) {
        const double magnitude = std::hypot(real[b], imag[b]);
        const double phase = std::atan2(imag[b], real[b]);
        magnitudes[b] = magnitude;
        phases[b] = phase;
        const double shaped = magnitude * gains[b];
        real[b] = shaped * std::cos(phase);
        imag[b] = shaped * std::sin(phase);
    }
    for (int32_t l = m_binCount; l < n; ++l) {
        real[l] = real[n - l];
        imag[l] = -imag[n - l];
    }
    m_inverse.transform(real, imag, real, imag);
    for (int32_t i = 0; i < n; ++i)
        frame[i] = real[i] * m_synthesisWindow[i] * m_overlapAddGain;
}

void BlockSpectralProcessor::processBlock(float** input, float** output, int32_t length)
{
    const int32_t n = m_fftLength;
    const int32_t hop = m_hop;
    if (!m_ring || length != hop)
        return;
    const int32_t channels = m_channelCount;
    for (int32_t c = 0; c < channels; ++c) {
        double* frame = m_ring.data() + (int64_t(m_ringPosition) * channels + c) * n;
        double* history = m_histories[std::size_t(c)].data();
        std::copy(history, history + (n - hop), frame);
        for (int32_t i = 0; i < hop; ++i)
            frame[n - hop + i] = input[c][i];
        transformFrame(c, frame);
        for (int32_t i = 0; i < hop; ++i) {
            double sum = 0.0;
            for (int32_t j = 0; j < kRingFrames; ++j) {
                const int32_t position = (m_ringPosition - j + kRingFrames) % kRingFrames;
                sum += m_ring[(int64_t(position) * channels + c) * n + int64_t(j) * hop + i];
            }
            output[c][i] = float(sum);
        }
        // The history drops its oldest hop and takes the new one.
        std::copy(history + hop, history + (n - hop), history);
        for (int32_t i = 0; i < hop; ++i)
            history[n - 2 * hop + i] = input[c][i];
    }
    m_ringPosition = (m_ringPosition + 1) % kRingFrames;
}

} // namespace Halvorn::Spectral
