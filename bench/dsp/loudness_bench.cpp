// Integrated loudness, loudness range and true peak of one hour of stereo
// at 48 kHz, against libebur128 on the same samples (its histogram mode,
// which like ours keeps no list of blocks). One minute of programme is
// generated once and measured sixty times over.

#include "dsp/loudness/measurement.h"
#include "foundation/threads/thread_pool.h"

#include <benchmark/benchmark.h>

#ifdef KZ_BENCH_EBUR128
#include <ebur128.h>
#endif

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kMinute = 60 * kRate;
constexpr int kMinutes = 60;

struct TProgramme
{
    TProgramme()
    {
        left.resize(kMinute);
        right.resize(kMinute);
        interleaved.resize(2 * std::size_t(kMinute));
        uint32_t noise = 1;
        for (int i = 0; i < kMinute; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double white = double(int32_t(noise)) / 2147483648.0;
            // Level steps every 5 s between -30 and -12 dBFS.
            const double level = std::pow(10.0, (-30.0 + 6.0 * ((i / (5 * kRate)) % 4)) / 20.0);
            const double tone = std::sin(2.0 * std::numbers::pi * 997.0 * i / kRate);
            left[std::size_t(i)] = level * (0.7 * tone + 0.3 * white);
            right[std::size_t(i)] = level * (0.5 * tone - 0.5 * white);
            interleaved[2 * std::size_t(i)] = left[std::size_t(i)];
            interleaved[2 * std::size_t(i) + 1] = right[std::size_t(i)];
        }
    }
    std::vector<double> left;
    std::vector<double> right;
    std::vector<double> interleaved;
};

const TProgramme& Programme()
{
    static const TProgramme programme;
    return programme;
}

TThreadPool& Pool()
{
    static TThreadPool* pool = [] {
        auto* made = new TThreadPool(nullptr, kNormalThreadPriority, "LoudnessBench");
        made->setupThreads({3, 0}, BAWaitAllThreadsStarted(true));
        return made;
    }();
    return *pool;
}

void MeasureHour(benchmark::State& state, bool parallel)
{
    const TProgramme& programme = Programme();
    const double* channels[2] = {programme.left.data(), programme.right.data()};
    for (auto _ : state) {
        Halvorn::DSP::Loudness loudness(1, kRate, 4096);
        Halvorn::DSP::TruePeak truePeak(kRate, 4096, 4.0f);
        (void)loudness.activate();
        loudness.reset();
        loudness.setupArrangement(2, 2, 0, 0x3);
        (void)truePeak.activate();
        truePeak.reset();
        truePeak.setupChannels(2, 2, 0);
        TParallelTaskSet tasks(true, false);
        const TExecutorRef executor {parallel ? &Pool() : nullptr, kNormalTaskPriority};
        for (int minute = 0; minute < kMinutes; ++minute)
            Halvorn::DSP::MeasureLoudnessAndTruePeak(executor, parallel ? &tasks : nullptr, &loudness, &truePeak,
                                                     channels, 2, kMinute);
        state.counters["integrated"] = loudness.integrated();
        state.counters["range"] = loudness.loudnessRange();
        state.counters["truePeakDb"] = 20.0 * std::log10(truePeak.truePeak());
        (void)loudness.deactivate();
        (void)truePeak.deactivate();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kMinutes) * kMinute);
}

void BM_OurLoudnessRangeTruePeakParallel(benchmark::State& state)
{
    MeasureHour(state, true);
}

void BM_OurLoudnessRangeTruePeakOneThread(benchmark::State& state)
{
    MeasureHour(state, false);
}

BENCHMARK(BM_OurLoudnessRangeTruePeakParallel)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OurLoudnessRangeTruePeakOneThread)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KZ_BENCH_EBUR128
void BM_Ebur128LoudnessRangeTruePeak(benchmark::State& state)
{
    const TProgramme& programme = Programme();
    for (auto _ : state) {
        ebur128_state* meter = ebur128_init(2, kRate,
                                            EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK
                                                | EBUR128_MODE_HISTOGRAM);
        for (int minute = 0; minute < kMinutes; ++minute)
            for (int at = 0; at < kMinute; at += 4096)
                ebur128_add_frames_double(meter, programme.interleaved.data() + 2 * std::size_t(at),
                                          std::size_t(std::min(4096, kMinute - at)));
        double integrated = 0.0, range = 0.0, left = 0.0, right = 0.0;
        ebur128_loudness_global(meter, &integrated);
        ebur128_loudness_range(meter, &range);
        ebur128_true_peak(meter, 0, &left);
        ebur128_true_peak(meter, 1, &right);
        state.counters["integrated"] = integrated;
        state.counters["range"] = range;
        state.counters["truePeakDb"] = 20.0 * std::log10(std::max(left, right));
        ebur128_destroy(&meter);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kMinutes) * kMinute);
}

BENCHMARK(BM_Ebur128LoudnessRangeTruePeak)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace
