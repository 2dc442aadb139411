// The gain processor over 30 s of stereo in the runner's 4096-frame blocks,
// with 10 ms fades at both ends, beside a plain scaling of the same blocks:
// outside the fades the processor must cost no more than the scaling.
//
// File to file: a 24-bit stereo WAV of two minutes (32 MB; an hour would
// make one run take minutes) through the runner with a plain copy and with
// the gain of -3 dB, each written as a 24-bit WAV, beside sox doing the same
// gain (only where sox is installed) and a plain copy of the file.

#include "source/audio_process/gain.h"

#include "bench/source/audio_process/process_bench_blocks.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_process/offline_runner.h"
#include "source/wave/wave.h"

#include "tests/support/offscreen_application.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kGainBenchRate = 44100;
constexpr int64_t kGainBenchFrames = 30 * int64_t(kGainBenchRate);
constexpr int32_t kGainBenchFade = 441;

void BM_GainProcessorWithFades(benchmark::State& state)
{
    TProcessBenchStereoBlock input;
    TSampleBuffer<double> output(2, kProcessBlockFrames);
    for (auto _ : state) {
        TGainProcessor processor(2, 0.7079457843841379f, kGainBenchFrames, kGainBenchFade, kGainBenchFade);
        ProcessBenchRunBlocks(processor, input, output, kGainBenchFrames);
    }
    state.SetItemsProcessed(state.iterations() * kGainBenchFrames * 2);
}
BENCHMARK(BM_GainProcessorWithFades)->Unit(benchmark::kMillisecond);

// Baseline: the same blocks scaled, nothing else.
void BM_GainPlainScale(benchmark::State& state)
{
    TProcessBenchStereoBlock input;
    TSampleBuffer<double> output(2, kProcessBlockFrames);
    for (auto _ : state)
        ProcessBenchScaleBlocks(0.7079457843841379, input, output, kGainBenchFrames);
    state.SetItemsProcessed(state.iterations() * kGainBenchFrames * 2);
}
BENCHMARK(BM_GainPlainScale)->Unit(benchmark::kMillisecond);

constexpr int64_t kGainBenchFileFrames = 120 * int64_t(kGainBenchRate);
constexpr float kGainBenchMinus3dB = 0.7079457843841379f;

void GainBenchPut(QByteArray& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// The bench's 24-bit stereo WAV, written once per program run.
class TGainBenchFile
{
public:
    TGainBenchFile()
    {
        if (!m_folder.isValid())
            return;
        const QString path = m_folder.filePath(QStringLiteral("gain_bench_24bit.wav"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        const uint32_t dataBytes = uint32_t(kGainBenchFileFrames * 2 * 3);
        QByteArray header("RIFF");
        GainBenchPut(header, 36 + dataBytes, 4);
        header.append("WAVEfmt ");
        GainBenchPut(header, 16, 4);
        GainBenchPut(header, 1, 2);
        GainBenchPut(header, 2, 2);
        GainBenchPut(header, uint32_t(kGainBenchRate), 4);
        GainBenchPut(header, uint32_t(kGainBenchRate * 6), 4);
        GainBenchPut(header, 6, 2);
        GainBenchPut(header, 24, 2);
        header.append("data");
        GainBenchPut(header, dataBytes, 4);
        file.write(header);
        QByteArray block;
        for (int64_t frame = 0; frame < kGainBenchFileFrames; ++frame) {
            for (int32_t c = 0; c < 2; ++c)
                GainBenchPut(block, uint32_t(int32_t(6000000.0 * std::sin(double(frame) * (0.003 + 0.001 * c)))), 3);
            if (block.size() >= (1 << 20)) {
                file.write(block);
                block.clear();
            }
        }
        file.write(block);
        if (file.error() == QFileDevice::NoError)
            m_path = path;
    }

    const QString& path() const { return m_path; }
    QString output(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

const TGainBenchFile& GainBenchFile()
{
    static const TGainBenchFile file;
    return file;
}

// The runner from the file on disk to a 24-bit WAV beside it.
void GainBenchRunnerToFile(benchmark::State& state, bool gain)
{
    EnsureOffscreenApplication("bench_audio_process"); // the runner's progress display
    const TGainBenchFile& bench = GainBenchFile();
    if (bench.path().isEmpty()) {
        state.SkipWithError("the bench file could not be written");
        return;
    }
    TAudioFileOpenOptions open;
    open.path = bench.path();
    const TRetainPtr<TWave> wave = TWave::createFromAudioFile(nullptr, OpenAudioFile(open));
    if (!wave || wave->length() != kGainBenchFileFrames) {
        state.SkipWithError("the bench file could not be opened");
        return;
    }
    const QString output = bench.output("runner_out.wav");
    for (auto _ : state) {
        TProcessWaveRangeOptions options;
        options.title = QStringLiteral("Bench");
        options.format = TAudioFileFormatConfig(TSamplePattern(kFormatInt24, 2, kGainBenchRate), 0);
        options.outputPath = &output;
        const TAudioRange range({0, kGainBenchFileFrames - 1}, 0b11);
        bool ok = false;
        if (gain) {
            TGainProcessor processor(2, kGainBenchMinus3dB, kGainBenchFileFrames, 0, 0);
            ok = ProcessWaveRange(nullptr, *wave, range, processor, std::move(options));
        } else {
            TJustCopyProcessor processor;
            ok = ProcessWaveRange(nullptr, *wave, range, processor, std::move(options));
        }
        if (!ok) {
            state.SkipWithError("the run failed");
            break;
        }
    }
    QFile::remove(output);
    state.SetBytesProcessed(state.iterations() * kGainBenchFileFrames * 6);
}

void BM_GainFileRunnerCopy(benchmark::State& state)
{
    GainBenchRunnerToFile(state, false);
}
BENCHMARK(BM_GainFileRunnerCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GainFileRunnerGain(benchmark::State& state)
{
    GainBenchRunnerToFile(state, true);
}
BENCHMARK(BM_GainFileRunnerGain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: sox applying the same gain to the same file, as a process
// of its own (its start-up counts, a few milliseconds). Wall time for all
// four: the child process does the work.
void BM_GainFileSoxGain(benchmark::State& state)
{
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (sox.isEmpty()) {
        state.SkipWithError("sox is not installed");
        return;
    }
    const TGainBenchFile& bench = GainBenchFile();
    if (bench.path().isEmpty()) {
        state.SkipWithError("the bench file could not be written");
        return;
    }
    const QString output = bench.output("sox_out.wav");
    for (auto _ : state) {
        QProcess process;
        process.start(sox, {bench.path(), QStringLiteral("-b"), QStringLiteral("24"), output, QStringLiteral("gain"),
                            QStringLiteral("-3")});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            state.SkipWithError("sox failed");
            break;
        }
    }
    QFile::remove(output);
    state.SetBytesProcessed(state.iterations() * kGainBenchFileFrames * 6);
}
BENCHMARK(BM_GainFileSoxGain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the file copied as it is.
void BM_GainFilePlainCopy(benchmark::State& state)
{
    const TGainBenchFile& bench = GainBenchFile();
    if (bench.path().isEmpty()) {
        state.SkipWithError("the bench file could not be written");
        return;
    }
    const QString output = bench.output("plain_copy.wav");
    for (auto _ : state) {
        QFile::remove(output);
        if (!QFile::copy(bench.path(), output)) {
            state.SkipWithError("the copy failed");
            break;
        }
    }
    QFile::remove(output);
    state.SetBytesProcessed(state.iterations() * kGainBenchFileFrames * 6);
}
BENCHMARK(BM_GainFilePlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
