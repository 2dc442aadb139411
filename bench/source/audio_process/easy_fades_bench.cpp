// The fade processor over a 30 s stereo fade in the runner's 4096-frame
// blocks, for the cheapest and the dearest curves, beside a plain scaling
// of the same blocks: the curve is computed per frame and must stay a small
// share of a run that also reads and writes files.

#include "source/audio_process/easy_fades.h"

#include "bench/source/audio_process/process_bench_blocks.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int64_t kEasyFadeBenchFrames = 30 * int64_t(44100);

void BM_EasyFadeProcessor(benchmark::State& state)
{
    TProcessBenchStereoBlock input;
    TSampleBuffer<double> output(2, kProcessBlockFrames);
    for (auto _ : state) {
        TEasyFadeProcessor processor(kEasyFadeBenchFrames, int32_t(state.range(0)), true);
        ProcessBenchRunBlocks(processor, input, output, kEasyFadeBenchFrames);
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
    TProcessBenchStereoBlock input;
    TSampleBuffer<double> output(2, kProcessBlockFrames);
    for (auto _ : state)
        ProcessBenchScaleBlocks(0.5, input, output, kEasyFadeBenchFrames);
    state.SetItemsProcessed(state.iterations() * kEasyFadeBenchFrames * 2);
}
BENCHMARK(BM_EasyFadePlainScale)->Unit(benchmark::kMillisecond);

} // namespace
