// The gain processor over 30 s of stereo in the runner's 4096-frame blocks,
// with 10 ms fades at both ends, beside a plain scaling of the same blocks:
// outside the fades the processor must cost no more than the scaling.

#include "source/audio_process/gain.h"

#include "dsp/vector/vector_scale.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kGainBenchRate = 44100;
constexpr int64_t kGainBenchFrames = 30 * int64_t(kGainBenchRate);
constexpr int32_t kGainBenchFade = 441;

struct TGainBenchInput
{
    TGainBenchInput()
        : left(size_t(kProcessBlockFrames))
        , right(size_t(kProcessBlockFrames))
    {
        for (int32_t f = 0; f < kProcessBlockFrames; ++f) {
            left[size_t(f)] = 0.5 * std::sin(double(f) * 0.003);
            right[size_t(f)] = 0.5 * std::cos(double(f) * 0.003);
        }
    }
    std::vector<double> left;
    std::vector<double> right;
};

void BM_GainProcessorWithFades(benchmark::State& state)
{
    TGainBenchInput input;
    double* channels[] = {input.left.data(), input.right.data()};
    TSampleBuffer<double> output(2, kProcessBlockFrames);
    for (auto _ : state) {
        TGainProcessor processor(2, 0.7079457843841379f, kGainBenchFrames, kGainBenchFade, kGainBenchFade);
        for (int64_t done = 0; done < kGainBenchFrames; done += kProcessBlockFrames) {
            const int32_t frames = int32_t(std::min<int64_t>(kProcessBlockFrames, kGainBenchFrames - done));
            (void)processor.process({channels, 2, frames}, output, kBlock);
            benchmark::DoNotOptimize(output.channel(0));
        }
    }
    state.SetItemsProcessed(state.iterations() * kGainBenchFrames * 2);
}
BENCHMARK(BM_GainProcessorWithFades)->Unit(benchmark::kMillisecond);

// Baseline: the same blocks scaled, nothing else.
void BM_GainPlainScale(benchmark::State& state)
{
    TGainBenchInput input;
    TSampleBuffer<double> output(2, kProcessBlockFrames);
    for (auto _ : state) {
        for (int64_t done = 0; done < kGainBenchFrames; done += kProcessBlockFrames) {
            const int32_t frames = int32_t(std::min<int64_t>(kProcessBlockFrames, kGainBenchFrames - done));
            VectorScale(0.7079457843841379, input.left.data(), output.channel(0), frames);
            VectorScale(0.7079457843841379, input.right.data(), output.channel(1), frames);
            benchmark::DoNotOptimize(output.channel(0));
        }
    }
    state.SetItemsProcessed(state.iterations() * kGainBenchFrames * 2);
}
BENCHMARK(BM_GainPlainScale)->Unit(benchmark::kMillisecond);

} // namespace
