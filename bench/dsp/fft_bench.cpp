// The transform of the block spectral processor against a plain FFTW plan
// on the same 1024 complex values.

#include "dsp/fourier/block_processor.h"
#include "dsp/fourier/fft_complex.h"

#include <benchmark/benchmark.h>

#ifdef KZ_BENCH_EBUR128
#include <fftw3.h>
#endif

#include <cmath>
#include <vector>

namespace {

constexpr int kLength = 1024;

void BM_OurComplexFft(benchmark::State& state)
{
    Halvorn::DSP::Tool::Transform::FFTComplexDouble fft;
    fft.setLength(kLength);
    (void)fft.activate();
    std::vector<double> real(kLength), imag(kLength, 0.0), outReal(kLength), outImag(kLength);
    for (int i = 0; i < kLength; ++i)
        real[std::size_t(i)] = std::sin(0.1 * i);
    for (auto _ : state) {
        fft.transform(real.data(), imag.data(), outReal.data(), outImag.data());
        benchmark::DoNotOptimize(outReal.data());
    }
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_OurComplexFft);

#ifdef KZ_BENCH_EBUR128
void BM_PlainFftwPlan(benchmark::State& state)
{
    fftw_complex* data = fftw_alloc_complex(kLength);
    fftw_complex* out = fftw_alloc_complex(kLength);
    fftw_plan plan = fftw_plan_dft_1d(kLength, data, out, FFTW_FORWARD, FFTW_ESTIMATE);
    for (int i = 0; i < kLength; ++i) {
        data[i][0] = std::sin(0.1 * i);
        data[i][1] = 0.0;
    }
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(data);
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_PlainFftwPlan);
#endif

// The whole streaming processor: one second of stereo at 48 kHz.
void BM_BlockSpectralProcessorStereoSecond(benchmark::State& state)
{
    Halvorn::Spectral::BlockSpectralProcessor processor(48000.0f);
    processor.setChannels(2, 2);
    (void)processor.activate();
    processor.reset();
    std::vector<float> left(48000), right(48000);
    for (int i = 0; i < 48000; ++i) {
        left[std::size_t(i)] = float(std::sin(0.01 * i));
        right[std::size_t(i)] = float(std::cos(0.02 * i));
    }
    for (auto _ : state) {
        float* data[2] = {left.data(), right.data()};
        processor.process(data, data, 48000);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * 48000);
}
BENCHMARK(BM_BlockSpectralProcessorStereoSecond)->Unit(benchmark::kMillisecond);

} // namespace
