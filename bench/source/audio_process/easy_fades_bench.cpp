// The fade processor over a 30 s stereo fade in the runner's 4096-frame
// blocks, for the cheapest and the dearest curves, beside a plain scaling
// of the same blocks: the curve is computed per frame and must stay a small
// share of a run that also reads and writes files.

#include "source/audio_process/easy_fades.h"

#include "dsp/vector/vector_scale.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int64_t kEasyFadeBenchFrames = 30 * int64_t(44100);

struct TEasyFadeBenchInput
{
    TEasyFadeBenchInput()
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

void BM_EasyFadeProcessor(benchmark::State& state)
{
    TEasyFadeBenchInput input;
    double* channels[] = {input.left.data(), input.right.data()};
    TSampleBuffer<double> output(2, kProcessBlockFrames);
    for (auto _ : state) {
        TEasyFadeProcessor processor(kEasyFadeBenchFrames, int32_t(state.range(0)), true);
        for (int64_t done = 0; done < kEasyFadeBenchFrames; done += kProcessBlockFrames) {
            const int32_t frames = int32_t(std::min<int64_t>(kProcessBlockFrames, kEasyFadeBenchFrames - done));
            (void)processor.process({channels, 2, frames}, output, kBlock);
            benchmark::DoNotOptimize(output.channel(0));
        }
    }
    state.SetItemsProcessed(state.iterations() * kEasyFadeBenchFrames * 2);
}
BENCHMARK(BM_EasyFadeProcessor)
    ->Arg(kFadeShapeLinear)
    ->Arg(kFadeShapeLogarithmic)
    ->Arg(kFadeShapeExponentialPlus)
    ->Unit(benchmark::kMillisecond);

// Baseline: the same blocks scaled by a constant.
void BM_EasyFadePlainScale(benchmark::State& state)
{
    TEasyFadeBenchInput input;
    TSampleBuffer<double> output(2, kProcessBlockFrames);
    for (auto _ : state) {
        for (int64_t done = 0; done < kEasyFadeBenchFrames; done += kProcessBlockFrames) {
            const int32_t frames = int32_t(std::min<int64_t>(kProcessBlockFrames, kEasyFadeBenchFrames - done));
            VectorScale(0.5, input.left.data(), output.channel(0), frames);
            VectorScale(0.5, input.right.data(), output.channel(1), frames);
            benchmark::DoNotOptimize(output.channel(0));
        }
    }
    state.SetItemsProcessed(state.iterations() * kEasyFadeBenchFrames * 2);
}
BENCHMARK(BM_EasyFadePlainScale)->Unit(benchmark::kMillisecond);

} // namespace
