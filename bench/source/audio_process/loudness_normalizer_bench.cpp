// The loudness normalizer over 20 s of stereo, once when a gain alone meets
// the target (3 passes) and once when limiting makes it search (up to 7),
// beside a plain read of the same range repeated as many times: the
// meters, the limiter and the writing pass must cost little more than the
// reads of the passes themselves.
// Then the loudness the normalizer measures on a generated WAV file beside
// ffmpeg's ebur128 filter on the same file: both integrated values and
// their difference in LU.

#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_process/block_processor.h"
#include "source/audio_process/loudness_normalizer.h"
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

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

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

// ------------------------------------------------- against ffmpeg's meter

constexpr int32_t kLoudnessCompareRate = 48000;
constexpr int32_t kLoudnessCompareSeconds = 30;

void LoudnessComparePut(QByteArray& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// A 16-bit stereo WAV file whose loudness the gates matter for: a tone
// and a louder chord that differ per channel, a passage under the
// relative gate and one near silence under the absolute gate.
bool LoudnessCompareWriteFile(const QString& path)
{
    const int64_t frames = int64_t(kLoudnessCompareSeconds) * kLoudnessCompareRate;
    QByteArray data;
    data.reserve(int(frames * 4));
    constexpr double kTwoPi = 6.283185307179586;
    for (int64_t frame = 0; frame < frames; ++frame) {
        const double t = double(frame) / kLoudnessCompareRate;
        for (int32_t channel = 0; channel < 2; ++channel) {
            double value;
            if (t < 10.0) // a tone, the right channel 6 dB lower
                value = (channel == 0 ? 0.1 : 0.05) * std::sin(kTwoPi * 997.0 * t);
            else if (t < 20.0) // a chord with a slow swell
                value = (0.12 + 0.06 * std::sin(kTwoPi * 0.5 * t)) *
                        (std::sin(kTwoPi * 220.0 * t + channel) + 0.7 * std::sin(kTwoPi * 277.2 * t) +
                         0.5 * std::sin(kTwoPi * 329.6 * t) + 0.3 * std::sin(kTwoPi * 3520.0 * t));
            else if (t < 25.0) // under the relative gate
                value = 0.002 * std::sin(kTwoPi * 440.0 * t);
            else // under the absolute gate
                value = 0.00005 * std::sin(kTwoPi * 440.0 * t);
            const auto sample = int16_t(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
            LoudnessComparePut(data, uint16_t(sample), 2);
        }
    }
    QByteArray file = "RIFF";
    LoudnessComparePut(file, uint32_t(36 + data.size()), 4);
    file += "WAVEfmt ";
    LoudnessComparePut(file, 16, 4);
    LoudnessComparePut(file, 1, 2); // PCM
    LoudnessComparePut(file, 2, 2);
    LoudnessComparePut(file, kLoudnessCompareRate, 4);
    LoudnessComparePut(file, kLoudnessCompareRate * 4, 4);
    LoudnessComparePut(file, 4, 2);
    LoudnessComparePut(file, 16, 2);
    file += "data";
    LoudnessComparePut(file, uint32_t(data.size()), 4);
    file += data;
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size() && out.flush();
}

// The integrated loudness of ffmpeg's ebur128 summary ("I: -23.0 LUFS").
std::optional<double> LoudnessCompareFfmpegIntegrated(const QString& ffmpeg, const QString& path)
{
    QProcess process;
    process.start(ffmpeg, {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-nostats"),
                           QStringLiteral("-i"), path, QStringLiteral("-af"), QStringLiteral("ebur128"),
                           QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    const QString output = QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
    const qsizetype summary = output.lastIndexOf(QStringLiteral("Summary:"));
    if (summary < 0)
        return std::nullopt;
    static const QRegularExpression integrated(QStringLiteral("I:\\s*(-?[0-9]+(?:\\.[0-9]+)?)\\s*LUFS"));
    const QRegularExpressionMatch match = integrated.match(output, summary);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

void BM_LoudnessMeasuredAgainstFfmpegEbur128(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_audio_process");
    CreateNamedThreadPools();
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("loudness.wav"));
    if (!folder.isValid() || !LoudnessCompareWriteFile(path)) {
        state.SkipWithError("the test file could not be written");
        return;
    }
    const std::optional<double> reference = LoudnessCompareFfmpegIntegrated(ffmpeg, path);
    if (!reference) {
        state.SkipWithError("ffmpeg gave no integrated loudness");
        return;
    }
    TAudioFileOpenOptions open;
    open.path = path;
    const TRetainPtr<TWave> wave = TWave::createFromAudioFile(nullptr, OpenAudioFile(open));
    if (!wave || wave->length() != int64_t(kLoudnessCompareSeconds) * kLoudnessCompareRate) {
        state.SkipWithError("the test file could not be opened");
        return;
    }
    const TLoudnessNormalizerConfig configuration; // integrated loudness
    double measured = 0.0;
    for (auto _ : state) {
        const std::unique_ptr<TRmsNormalizerPlugIn> element = AnalyseLoudness(nullptr, *wave, configuration, 0);
        if (!element) {
            state.SkipWithError("the normalizer's analysis failed");
            return;
        }
        measured = element->measured();
    }
    const double lufs = LoudnessFactorToLufs(measured);
    state.counters["normalizer_lufs"] = lufs;
    state.counters["ffmpeg_lufs"] = *reference;
    state.counters["difference_lu"] = lufs - *reference;
}
BENCHMARK(BM_LoudnessMeasuredAgainstFfmpegEbur128)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
