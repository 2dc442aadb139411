// Ten seconds of stereo from 44.1 kHz to 48 kHz at the highest quality:
// our per-channel streaming resampler in blocks of 4096 against soxr's own
// one-shot call with the same quality record.

#include "dsp/resampling/resampler.h"
#include "foundation/threads/thread_pool.h"

#include <benchmark/benchmark.h>

#ifdef KZ_BENCH_EBUR128
#include <soxr.h>
#endif

#include <cmath>
#include <vector>

namespace {

constexpr int kFrom = 44100;
constexpr int kTo = 48000;
constexpr int kFrames = 10 * kFrom;

std::vector<float> Tone(double frequency)
{
    std::vector<float> samples(kFrames);
    for (int i = 0; i < kFrames; ++i)
        samples[std::size_t(i)] = float(0.5 * std::sin(2.0 * M_PI * frequency * i / kFrom));
    return samples;
}

TThreadPool& Pool()
{
    static TThreadPool* pool = [] {
        auto* made = new TThreadPool(nullptr, kNormalThreadPriority, "ResamplerBench");
        made->setupThreads({2, 0}, BAWaitAllThreadsStarted(true));
        return made;
    }();
    return *pool;
}

void BM_OurStreamingResampler(benchmark::State& state)
{
    Halvorn::Soxr::LoadLibrary();
    const std::vector<float> left = Tone(997.0), right = Tone(3001.0);
    std::vector<float> outLeft(kFrames * 2), outRight(kFrames * 2);
    for (auto _ : state) {
        Halvorn::DSP::TLumbracResampler2<float> resampler(2, kFrom, kTo, 3, TExecutorRef {&Pool(), kNormalTaskPriority});
        if (!resampler.initialize()) {
            state.SkipWithError("no converter");
            return;
        }
        int at = 0;
        int produced = 0;
        while (at < kFrames) {
            float* in[2] = {const_cast<float*>(left.data()) + at, const_cast<float*>(right.data()) + at};
            float* out[2] = {outLeft.data() + produced, outRight.data() + produced};
            int inputLength = std::min(4096, kFrames - at);
            int outputLength = 8192;
            produced += resampler.process(in, out, &inputLength, &outputLength);
            at += inputLength;
        }
        while (true) {
            float* out[2] = {outLeft.data() + produced, outRight.data() + produced};
            int outputLength = 8192;
            const int more = resampler.flush(out, &outputLength);
            if (more <= 0)
                break;
            produced += more;
        }
        benchmark::DoNotOptimize(outLeft.data());
        state.counters["produced"] = produced;
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_OurStreamingResampler)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KZ_BENCH_EBUR128
void BM_SoxrOneShot(benchmark::State& state)
{
    const std::vector<float> left = Tone(997.0), right = Tone(3001.0);
    std::vector<float> outLeft(kFrames * 2), outRight(kFrames * 2);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    soxr_quality_spec_t quality = soxr_quality_spec(0x46, 0);
    quality.passband_end = 0.985;
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    for (auto _ : state) {
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        size_t done = 0;
        soxr_oneshot(kFrom, kTo, 2, in, kFrames, nullptr, out, outLeft.size(), &done, &io, &quality, &runtime);
        benchmark::DoNotOptimize(outLeft.data());
        state.counters["produced"] = double(done);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_SoxrOneShot)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
