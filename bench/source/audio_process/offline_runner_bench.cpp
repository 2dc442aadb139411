// The runner streaming 30 s of 24-bit stereo through a plain copy and a
// gain into a new document, beside a plain copy of the same audio (one read
// of the range and one write of its 64-bit samples to a file): the blocks,
// passes and output task must cost little more than the copy itself.

#include "source/audio_process/block_processor.h"
#include "source/audio_process/offline_runner.h"
#include "source/audio_process/range_read_write.h"
#include "source/wave/wave.h"
#include "source/wave/wave_model.h"

#include "foundation/files/memory_file.h"
#include "tests/support/offscreen_application.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kRunnerBenchRate = 44100;
constexpr int64_t kRunnerBenchFrames = 30 * int64_t(kRunnerBenchRate);

TRetainPtr<TWave> RunnerBenchWave()
{
    auto memory = std::make_unique<TMemoryFile>(int(kRunnerBenchFrames * 2 * 3));
    auto* out = reinterpret_cast<unsigned char*>(memory->bytes.data());
    for (int64_t n = 0; n < kRunnerBenchFrames * 2; ++n) {
        const int32_t value = int32_t(4000000.0 * std::sin(double(n) * 0.003));
        *out++ = uint8_t(value & 0xff);
        *out++ = uint8_t((value >> 8) & 0xff);
        *out++ = uint8_t((value >> 16) & 0xff);
    }
    return TWave::createFromMemory(nullptr, std::move(memory), TSamplePattern(kFormatInt24, 2, kRunnerBenchRate),
                                   BUntitledCopy(true));
}

// Gain of about -3 dB.
class TRunnerBenchGain final : public IReadWriteProcessor<double>
{
public:
    EProcessResult process(const TProcessBlockView& input, TSampleBuffer<double>& output,
                           EProcessInput flag) override
    {
        if (flag != kBlock)
            return kFinished;
        output.setSize(output.channelCount(), input.frameCount);
        for (int32_t c = 0; c < input.channelCount; ++c) {
            const double* in = input.channels[c];
            double* out = output.channel(c);
            for (int32_t f = 0; f < input.frameCount; ++f)
                out[f] = in[f] * 0.7079457843841379;
        }
        return kOutputReady;
    }
};

void RunnerBenchRun(benchmark::State& state, IReadWriteProcessor<double>& processor)
{
    EnsureOffscreenApplication("bench_audio_process"); // the runner's progress display
    const TRetainPtr<TWave> wave = RunnerBenchWave();
    for (auto _ : state) {
        TRetainPtr<TWave> result;
        TProcessWaveRangeOptions options;
        options.title = QStringLiteral("Bench");
        options.toNewDocument = true;
        options.newDocument = &result;
        const bool ok =
            ProcessWaveRange(nullptr, *wave, TAudioRange({0, kRunnerBenchFrames - 1}, 0b11), processor,
                             std::move(options));
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        result = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRunnerBenchFrames);
}

void BM_RunnerCopy(benchmark::State& state)
{
    TJustCopyProcessor copy;
    RunnerBenchRun(state, copy);
}
BENCHMARK(BM_RunnerCopy)->Unit(benchmark::kMillisecond);

void BM_RunnerGain(benchmark::State& state)
{
    TRunnerBenchGain gain;
    RunnerBenchRun(state, gain);
}
BENCHMARK(BM_RunnerGain)->Unit(benchmark::kMillisecond);

// The baseline: the range read at once and its samples written out.
void BM_RunnerPlainCopyBaseline(benchmark::State& state)
{
    const TRetainPtr<TWave> wave = RunnerBenchWave();
    const TRetainPtr<TWaveModel> version = wave->currentModel();
    TSampleBuffer<double> buffer;
    QFile out(QDir(QDir::tempPath()).filePath(QStringLiteral("runner_bench_copy.raw")));
    for (auto _ : state) {
        ReadVersionRange(version, TAudioRange({0, kRunnerBenchFrames - 1}, 0b11), &buffer, kStereoLeftRight);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("temporary file");
            break;
        }
        for (int32_t c = 0; c < buffer.channelCount(); ++c)
            out.write(reinterpret_cast<const char*>(buffer.channel(c)), qint64(buffer.length()) * 8);
        out.close();
    }
    out.remove();
    state.SetItemsProcessed(state.iterations() * kRunnerBenchFrames);
}
BENCHMARK(BM_RunnerPlainCopyBaseline)->Unit(benchmark::kMillisecond);

} // namespace
