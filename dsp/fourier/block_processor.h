#pragma once

// A streaming short-time Fourier processor: analysis window (Hann), forward
// FFT, a gain per channel and bin, inverse FFT, synthesis window (Hamming)
// and overlap-add at a hop of a quarter frame. With all gains 1 the output
// is the input, N samples later (three hops of overlap and one block).

#include "dsp/framing/block_algorithm.h"
#include "dsp/fourier/fft_complex.h"

#include <memory>
#include <vector>

namespace Halvorn::Spectral {

class BlockSpectralProcessor : public DSP::BlockAlgorithm
{
public:
    static constexpr int32_t kRingFrames = 4;

    explicit BlockSpectralProcessor(float sampleRate = 48000.0f);
    ~BlockSpectralProcessor() override;

    // Stores the larger count.
    int32_t setChannels(int32_t inputs, int32_t outputs) override;
    int32_t latency() const override { return m_fftLength; }
    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;
    void reset() override;
    void processBlock(float** input, float** output, int32_t length) override;

    // One array of binCount() gains per channel.
    void setGains(const float* const* gains);
    // N, with N / 2 + 1 bins and a hop of N / 4; answers the hop. Takes
    // effect at the next activation.
    int32_t setLength(int32_t length);
    void setBypass(int32_t bypass) { m_bypass = bypass; }
    // Both windows again from their types, and the overlap-add gain.
    void rebuildWindows();

    int32_t fftLength() const { return m_fftLength; }
    int32_t hop() const { return m_hop; }
    int32_t binCount() const { return m_binCount; }
    double overlapAddGain() const { return m_overlapAddGain; }
    const double* magnitudes(int32_t channel) const { return m_magnitudes[std::size_t(channel)].data(); }
    const double* phases(int32_t channel) const { return m_phases[std::size_t(channel)].data(); }

private:
    void transformFrame(int32_t channel, double* frame);

    int32_t m_analysisWindowType = 2;
    int32_t m_synthesisWindowType = 3;
    int32_t m_fftLength = 1024;
    int32_t m_hop = 256;
    int32_t m_binCount = 513;
    int32_t m_bypass = 0;
    DSP::AlignedBuffer<double> m_ring; // kRingFrames x channels frames of N
    int32_t m_ringPosition = 0;
    std::vector<DSP::AlignedBuffer<double>> m_histories; // N - H per channel
    std::vector<DSP::AlignedBuffer<double>> m_gains;     // B per channel
    DSP::Tool::Transform::FFTComplexDouble m_forward {DSP::Tool::Transform::FFTComplexDouble::EDirection::Forward};
    DSP::Tool::Transform::FFTComplexDouble m_inverse {DSP::Tool::Transform::FFTComplexDouble::EDirection::Inverse};
    DSP::AlignedBuffer<double> m_real;
    DSP::AlignedBuffer<double> m_imag;
    DSP::AlignedBuffer<double> m_zeroImag;
    DSP::AlignedBuffer<double> m_scratch;
    DSP::AlignedBuffer<double> m_analysisWindow;
    DSP::AlignedBuffer<double> m_synthesisWindow;
    double m_overlapAddGain = 1.0;
    std::vector<DSP::AlignedBuffer<double>> m_magnitudes;
    std::vector<DSP::AlignedBuffer<double>> m_phases;
};

} // namespace Halvorn::Spectral
