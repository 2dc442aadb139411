// The conversion of the host's 64-bit blocks into the layouts that entries'
// write operations take, beside a plain copy of the same block that it
// must keep close to: it runs for every block a codec encodes.

#include "source/codecs/write_sample_types.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kFrames = 4096;
constexpr int32_t kChannels = 2;

struct TBlock
{
    TBlock()
    {
        for (int32_t c = 0; c < kChannels; ++c) {
            samples[size_t(c)].resize(size_t(kFrames));
            for (int32_t i = 0; i < kFrames; ++i)
                samples[size_t(c)][size_t(i)] = double((int64_t(i) * 7919 + c) % 2001 - 1000) / 1000.0;
            pointers[size_t(c)] = samples[size_t(c)].data();
        }
    }

    std::vector<double> samples[kChannels];
    const double* pointers[kChannels];
};

void BM_PlainCopy(benchmark::State& state)
{
    TBlock block;
    std::vector<double> target(size_t(kFrames) * kChannels);
    for (auto _ : state) {
        for (int32_t c = 0; c < kChannels; ++c)
            std::memcpy(target.data() + size_t(c) * kFrames, block.pointers[c], size_t(kFrames) * sizeof(double));
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_PlainCopy);

void BM_WriteSampleConversion(benchmark::State& state)
{
    TBlock block;
    TWriteSampleConverter converter(int32_t(state.range(0)), 16, kChannels);
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.convert(block.pointers, kFrames));
    state.SetItemsProcessed(state.iterations() * kFrames);
}
// 16-bit, 24-bit, 32-bit float, planar float, 64-bit float.
BENCHMARK(BM_WriteSampleConversion)->Arg(2)->Arg(8)->Arg(32)->Arg(64)->Arg(128);

} // namespace
