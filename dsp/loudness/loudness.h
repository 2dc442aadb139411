#pragma once

// Loudness of a multi-channel stream after ITU-R BS.1770 and EBU R 128:
// momentary (400 ms), short-term (3 s), integrated, loudness range with its
// low and high percentile loudness, and the running extremes of momentary
// and short-term loudness. K-weighting and squaring happen here, windowing
// and gating in the two collectors. The owner feeds blocks on one thread;
// any thread reads the published results (each an atomic float; a reader
// may see values of different blocks side by side).
//
// Order of use: construct, activate, reset, setupArrangement, process ...,
// deactivate.

#include "dsp/framing/aligned_buffer.h"
#include "dsp/framing/algo.h"
#include "dsp/loudness/loudness_collectors.h"
#include "dsp/tools/iir_biquad_filter.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Halvorn::DSP {

using BiquadTool = Tool::Filter::IIRBiQuadFilter<1, float, std::integral_constant<ImplType, ImplType::Tool>>;

// Owner record of one K-weighting filter.
struct KWeightingStage
{
    bool initialised = false;
    bool freed = false;
    BiquadTool filter;
};

// Speaker bits of the 64-bit arrangements that change a channel's weight.
inline constexpr int kSpeakerBitLfe = 3;
inline constexpr int kSpeakerBitLeftSurround = 4;
inline constexpr int kSpeakerBitRightSurround = 5;
inline constexpr int kSpeakerBitLfe2 = 18;

class Loudness : public Algo<double>
{
public:
    // rangeMode non-zero: the short-term collector moves by 1 s, else by 0.1 s.
    Loudness(int32_t rangeMode, double sampleRate, int32_t maxBlockSize);
    ~Loudness() override;

    // A new channel count rebuilds every part and resets; then the weights
    // follow the arrangement: LFE channels 0, surround channels 1.41, all
    // others 1. Always 0.
    int32_t setupArrangement(int32_t inputs, int32_t outputs, int32_t sideChains, uint64_t arrangement) override;
    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;
    void reset() override;

    // One float array per channel. Blocks longer than the maximum block size
    // are measured in pieces.
    // real-time: no locks, no allocation (up to 64 channels, unthreaded)
    void process(float* const* channels, int32_t count);
    void process(float** inputs, float**, int32_t count) override { process(static_cast<float* const*>(inputs), count); }
    // Double channels through the calling thread's scratch buffer.
    void process(const double* const* channels, int32_t count);

    float momentary() const { return m_momentary.load(); }
    float shortTerm() const { return m_shortTerm.load(); }
    float integrated() const { return m_integrated.load(); }
    float maxMomentary() const { return m_maxMomentary.load(); }
    float minMomentary() const { return m_minMomentary.load(); }
    float maxShortTerm() const { return m_maxShortTerm.load(); }
    float minShortTerm() const { return m_minShortTerm.load(); }
    float loudnessRange() const { return m_loudnessRange.load(); }
    float highLoudness() const { return m_highLoudness.load(); }
    float lowLoudness() const { return m_lowLoudness.load(); }

    int32_t channelCount() const { return m_channelCount; }
    const float* channelWeights() const { return m_weights.data(); }
    const KWeightingStage* preFilter(int32_t channel) const { return m_preFilters[std::size_t(channel)].get(); }
    const KWeightingStage* highPassFilter(int32_t channel) const { return m_highPassFilters[std::size_t(channel)].get(); }
    const CollectorLoudnessRange* rangeCollector() const { return m_rangeCollector.get(); }
    const CollectorIntegrated* integratedCollector() const { return m_integratedCollector.get(); }

    // When set before activate, each collector evaluates on a worker thread.
    bool threaded = false;

private:
    void build();
    void tearDown();
    void processBlock(float* const* channels, int32_t count);

    bool m_activated = false;
    bool m_deactivated = false;
    bool m_rangeMode;
    int32_t m_channelCount = 1;
    std::atomic<float> m_momentary {0.0f};
    std::atomic<float> m_shortTerm {0.0f};
    std::atomic<float> m_integrated {0.0f};
    std::atomic<float> m_maxMomentary {0.0f};
    std::atomic<float> m_minMomentary {0.0f};
    std::atomic<float> m_maxShortTerm {0.0f};
    std::atomic<float> m_minShortTerm {0.0f};
    std::atomic<float> m_loudnessRange {0.0f};
    std::atomic<float> m_highLoudness {0.0f};
    std::atomic<float> m_lowLoudness {0.0f};
    std::vector<float> m_weights;
    ChannelBuffers<float> m_work;
    std::vector<std::unique_ptr<KWeightingStage>> m_preFilters;
    std::vector<std::unique_ptr<KWeightingStage>> m_highPassFilters;
    std::unique_ptr<CollectorLoudnessRange> m_rangeCollector;
    std::unique_ptr<CollectorIntegrated> m_integratedCollector;
};

// The K-weighting coefficients (b0, b1, b2, a1, a2) at a sample rate: the
// tabulated values at exactly 48000 Hz, the cookbook forms elsewhere.
struct BiquadCoefficients
{
    double b0, b1, b2, a1, a2;
};
BiquadCoefficients KWeightingPreFilter(double sampleRate);
BiquadCoefficients KWeightingHighPass(double sampleRate);

} // namespace Halvorn::DSP
