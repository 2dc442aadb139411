#pragma once

// A direct single-rate FIR filter of up to 512 taps whose delay line runs on
// from call to call, and the algorithm object around it.

#include "dsp/framing/algo.h"
#include "dsp/framing/aligned_buffer.h"
#include "dsp/tools/dynamic_tool.h"

#include <type_traits>

namespace Halvorn::DSP {

namespace Tool::Filter {

template <int MaxTaps, typename T, typename Impl>
class FIRFilter : public BaseDynamicTool
{
    static_assert(std::is_same_v<T, float>, "the FIR tool filters single-precision samples");

public:
    static constexpr int32_t kMaxTaps = MaxTaps;

    // Zeroes the delay line and sizes the work buffer for maxBlockSize
    // samples; true (failure) when that allocation fails or the taps do not fit.
    [[nodiscard]] bool activate() override;
    [[nodiscard]] bool deactivate() override;
    void reset() override;

    // 0 < count <= kMaxTaps; the rest of the tap array is zeroed.
    void setTaps(const float* taps, int32_t count);
    void setMaxBlockSize(int32_t size) { m_maxBlockSize = size; }

    // Any count: longer runs are filtered in pieces of the work buffer.
    // Input and output may be the same array. Nothing while inactive.
    // real-time: no locks, no allocation
    void filter(const float* input, float* output, int32_t count);

    int32_t tapCount() const { return m_tapCount; }
    const float* taps() const { return m_taps; }

private:
    int32_t m_maxBlockSize = 0;
    int32_t m_algorithm = 1; // direct
    int32_t m_tapCount = 0;
    alignas(64) float m_taps[MaxTaps] = {};
    float m_delayLine[MaxTaps - 1] = {};
    AlignedBuffer<float> m_work; // the delay line, then one piece of input
};

} // namespace Tool::Filter

using FirTool = Tool::Filter::FIRFilter<512, float, std::integral_constant<ImplType, ImplType::Tool>>;

class Fir : public Algo<double>
{
public:
    // taps may be null: then all taps are 0. More than 512 taps leave the
    // filter without a tool: filter does nothing.
    Fir(float sampleRate, int32_t maxBlockSize, int32_t tapCount, const float* taps);
    ~Fir() override;

    // real-time: no locks, no allocation
    void filter(const float* input, float* output, int32_t count) { m_tool.filter(input, output, count); }
    void process(float** inputs, float** outputs, int32_t count) override { filter(inputs[0], outputs[0], count); }
    // Half the kernel plus one.
    int32_t getLatency() const override { return int32_t(m_tapCount * 0.5 + 1); }
    // Stores the flag and always resets.
    void setEnabled(bool enabled) override;
    void reset() override { m_tool.reset(); }

    bool hasFilter() const { return m_tool.isActive(); }
    int32_t tapCount() const { return m_tapCount; }

private:
    int32_t m_tapCount;
    FirTool m_tool;
};

} // namespace Halvorn::DSP
