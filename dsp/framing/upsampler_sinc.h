#pragma once

// Raises the sample rate of one channel by a factor L: L - 1 zeros after
// every input sample, filtered by a Blackman-windowed sinc of 20 L + 1
// taps (whose zeros fall on every L-th tap from the centre, so input
// samples pass unchanged). The factor takes effect at activation; it must
// lie between 1 and 25, where the kernel still fits the FIR's 512 taps.

#include "dsp/framing/algo.h"
#include "dsp/framing/aligned_buffer.h"
#include "dsp/framing/fir_filter.h"

#include <memory>

namespace Halvorn::DSP {

class UpsamplerSinc : public Algo<double>
{
public:
    static constexpr float kMaxFactor = 25.0f;

    UpsamplerSinc(double sampleRate, int32_t maxBlockSize, float factor);
    ~UpsamplerSinc() override;

    // One input and one output channel only.
    int32_t setupChannels(int32_t inputs, int32_t outputs, int32_t sideChains) override;
    void process(float** inputs, float** outputs, int32_t count) override { upsample(inputs[0], outputs[0], count); }
    int32_t getLatency() const override { return 0; }
    void setEnabled(bool enabled) override;
    // Builds kernel, filter and buffers; true (failure) for a factor below 1
    // or above kMaxFactor, which builds nothing.
    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;
    void reset() override;

    // Writes trunc(count x L) samples. Blocks longer than the maximum block
    // size are upsampled in pieces. Nothing before a successful activation.
    // real-time: no locks, no allocation
    void upsample(const float* input, float* output, int32_t count);
    // The same into the object's own buffer (count up to the maximum block
    // size), which it returns; null before activation.
    // real-time: no locks, no allocation
    float* upsampleToInternal(const float* input, int32_t count);

    float factor() const { return m_factor; }
    int32_t tapCount() const { return int32_t(m_kernel.size()); }
    int32_t centre() const { return m_centre; }
    const float* kernel() const { return m_kernel.data(); }
    const Fir* fir() const { return m_fir.get(); }

private:
    void upsampleBlock(const float* input, float* output, float* stuffing, int32_t count);
    void upsamplePolyphase(const float* input, float* output, int32_t count);

    float m_factor;
    bool m_activated = false;
    bool m_deactivated = false;
    int32_t m_position = 0;
    int32_t m_centre = 0;
    AlignedBuffer<float> m_kernel;
    AlignedBuffer<float> m_output;
    AlignedBuffer<float> m_stuffing;
    std::unique_ptr<Fir> m_fir;
    // Whole factors skip the products with the stuffed zeros: one short
    // filter per output phase over the input history, with the same sums.
    int32_t m_wholeFactor = 0;
    int32_t m_historyLength = 0;
    AlignedBuffer<float> m_inputLine;
    AlignedBuffer<float> m_phaseTaps;   // per phase, its taps in ascending order
    AlignedBuffer<float> m_phaseOutput; // per phase, maximum block size samples
};

} // namespace Halvorn::DSP
