// The loudness normalizer over 20 s of stereo, once when a gain alone meets
// the target (3 passes) and once when limiting makes it search (up to 7),
// beside a plain read of the same range repeated as many times: the
// meters, the limiter and the writing pass must cost little more than the
// reads of the passes themselves.

#include "source/audio_process/block_processor.h"
#include "source/audio_process/loudness_normalizer_engine.h"
#include "source/audio_process/master_section_plugin_processor.h"
#include "source/audio_process/offline_runner.h"
#include "source/wave/wave.h"
#include "source/wave/wave_model.h"

#include "foundation/files/memory_file.h"
#include "foundation/numbers/number_text.h"
#include "foundation/threads/named_thread_pools.h"
#include "tests/support/offscreen_application.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int32_t kLoudnessBenchRate = 44100;
constexpr int64_t kLoudnessBenchFrames = 20 * int64_t(kLoudnessBenchRate);

// A quiet tone; with clicks, limiting is needed to reach the target.
TRetainPtr<TWave> LoudnessBenchWave(bool clicks)
{
    auto memory = std::make_unique<TMemoryFile>(int(kLoudnessBenchFrames * 2 * int64_t(sizeof(float))));
    auto* out = reinterpret_cast<float*>(memory->bytes.data());
    for (int64_t frame = 0; frame < kLoudnessBenchFrames; ++frame)
        for (int32_t channel = 0; channel < 2; ++channel) {
            const bool click = clicks && channel == 0 && frame % 11025 < 20;
            *out++ = float((click ? 0.9 : 0.1) * std::sin(double(frame) * 0.14 + channel));
        }
    return TWave::createFromMemory(nullptr, std::move(memory), TSamplePattern(kFormatFloat32, 2, kLoudnessBenchRate),
                                   BUntitledCopy(true));
}

// Reads the range a given number of times and does nothing with it.
class TLoudnessBenchReader final : public IReadOnlyProcessor<double>
{
public:
    explicit TLoudnessBenchReader(int32_t passes)
        : m_passes(passes)
    {
    }
    EProcessResult process(const TProcessBlockView& input, EProcessInput flag) override
    {
        if (flag == kEndOfInput)
            return ++m_pass < m_passes ? kNextPass : kFinished;
        benchmark::DoNotOptimize(input.channels);
        return kNeedInput;
    }

private:
    int32_t m_passes;
    int32_t m_pass = 0;
};

void BM_LoudnessNormalizerRun(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_audio_process");
    CreateNamedThreadPools(); // the meters run on the shared pool, as in the program
    const bool clicks = state.range(0) != 0;
    const TRetainPtr<TWave> wave = LoudnessBenchWave(clicks);
    int32_t passes = 0;
    for (auto _ : state) {
        TRmsNormalizerOpcodePack pack;
        pack.DesiredRms = float(LoudnessFactorFromLufs(-12.0));
        pack.maxPeak = float(DbToGain(-1.0));
        TRmsNormalizerPlugIn element(nullptr, &pack, false);
        TMasterSectionPluginProcessor adaptor(element, nullptr, 2, 2, kLoudnessBenchRate);
        TRetainPtr<TWave> result;
        TProcessWaveRangeOptions options;
        options.title = QStringLiteral("Bench");
        options.toNewDocument = true;
        options.newDocument = &result;
        const bool ok = ProcessWaveRange(nullptr, *wave, TAudioRange({0, kLoudnessBenchFrames - 1}, 0b11), adaptor,
                                         std::move(options));
        benchmark::DoNotOptimize(ok);
        passes = adaptor.passesRun();
        state.PauseTiming();
        result = nullptr;
        state.ResumeTiming();
    }
    state.counters["passes"] = passes;
}
BENCHMARK(BM_LoudnessNormalizerRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoudnessPlainReadPasses(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_audio_process");
    const TRetainPtr<TWave> wave = LoudnessBenchWave(false);
    const int32_t passes = int32_t(state.range(0));
    for (auto _ : state) {
        TLoudnessBenchReader reader(passes);
        const bool ok = AnalyseWaveRange(nullptr, wave->currentModel(), TAudioRange({0, kLoudnessBenchFrames - 1}, 0b11),
                                         reader, 0, QStringLiteral("Bench"), nullptr);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["passes"] = passes;
}
BENCHMARK(BM_LoudnessPlainReadPasses)->Arg(3)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
