// The vector kernels beside the plain loops they replace.

#include "dsp/interleaved_conversion.h"
#include "dsp/vector/vector_arithmetic.h"
#include "dsp/vector/vector_scale.h"
#include "dsp/vector/vector_statistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<double> Signal(int64_t n)
{
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        values[std::size_t(i)] = std::sin(double(i) * 0.01) * 0.9;
    return values;
}

void BM_VectorAdd(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const std::vector<double> a = Signal(n);
    const std::vector<double> b = Signal(n);
    std::vector<double> out(static_cast<std::size_t>(n));
    for (auto _ : state) {
        VectorAdd(a.data(), b.data(), out.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainAdd(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const std::vector<double> a = Signal(n);
    const std::vector<double> b = Signal(n);
    std::vector<double> out(static_cast<std::size_t>(n));
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i)
            out[std::size_t(i)] = a[std::size_t(i)] + b[std::size_t(i)];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_VectorScaleInPlace(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    std::vector<double> x = Signal(n);
    for (auto _ : state) {
        VectorScaleInPlace(0.999, x.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainScaleInPlace(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    std::vector<double> x = Signal(n);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i)
            x[std::size_t(i)] *= 0.999;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_VectorPeak(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const std::vector<double> x = Signal(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(VectorMaxAbs(x.data(), n));
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainPeak(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const std::vector<double> x = Signal(n);
    for (auto _ : state) {
        double peak = 0.0;
        for (int32_t i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(x[std::size_t(i)]));
        benchmark::DoNotOptimize(peak);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Decoding a stereo 16-bit block into double channels.
void BM_DecodeStereo16(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    std::vector<int16_t> raw(std::size_t(2 * n));
    for (int32_t i = 0; i < 2 * n; ++i)
        raw[std::size_t(i)] = int16_t(i * 37);
    std::vector<double> left(static_cast<std::size_t>(n));
    std::vector<double> right(static_cast<std::size_t>(n));
    double* channels[] = {left.data(), right.data()};
    for (auto _ : state) {
        DecodeInterleavedToDouble(raw.data(), 0, 2, -1, n, channels, 0, 0, 0x8105);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}

} // namespace

BENCHMARK(BM_VectorAdd)->Arg(64)->Arg(4096);
BENCHMARK(BM_PlainAdd)->Arg(64)->Arg(4096);
BENCHMARK(BM_VectorScaleInPlace)->Arg(64)->Arg(4096);
BENCHMARK(BM_PlainScaleInPlace)->Arg(64)->Arg(4096);
BENCHMARK(BM_VectorPeak)->Arg(64)->Arg(4096);
BENCHMARK(BM_PlainPeak)->Arg(64)->Arg(4096);
BENCHMARK(BM_DecodeStereo16)->Arg(4096);
