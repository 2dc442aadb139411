// Building the peak file of a large 24-bit stereo WAV file (1 GiB of sample
// data; KZ_BENCH_AUDIO_FILE_MIB sets another size), beside the baselines it
// must beat: a plain sequential read of the same file, and the level
// statistics of FFmpeg ("ffmpeg -i FILE -af astats -f null -") and of SoX
// ("sox FILE -n stats") on it.
// The file is written once per run into a temporary folder, which goes at
// the end. The page cache usually holds the file after its first reading,
// so the first benchmark also pays for the disk.

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/peaks/image_build_pass.h"
#include "source/audio_files/peaks/peak_file_builder.h"
#include "foundation/files/file.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int64_t kMiB = 1024 * 1024;
constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 3;

void AppendLe(QByteArray& bytes, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

struct TBenchWave
{
    TBenchWave()
    {
        const int64_t mib = qEnvironmentVariableIntValue("KZ_BENCH_AUDIO_FILE_MIB");
        frames = (mib > 0 ? mib : 1024) * kMiB / kBytesPerFrame;
        path = folder.filePath(QStringLiteral("bench.wav"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        const uint64_t dataBytes = uint64_t(frames) * kBytesPerFrame;
        QByteArray header("RIFF");
        AppendLe(header, 4 + 8 + 16 + 8 + dataBytes, 4);
        header += "WAVEfmt ";
        AppendLe(header, 16, 4);
        AppendLe(header, 1, 2);
        AppendLe(header, kChannels, 2);
        AppendLe(header, 44100, 4);
        AppendLe(header, 44100 * kBytesPerFrame, 4);
        AppendLe(header, kBytesPerFrame, 2);
        AppendLe(header, 24, 2);
        header += "data";
        AppendLe(header, dataBytes, 4);
        file.write(header);
        // A sweep with noise, so that every block has its own peaks.
        QByteArray block(int(kMiB / kBytesPerFrame * kBytesPerFrame), Qt::Uninitialized);
        uint32_t noise = 12345;
        int64_t written = 0;
        while (written < frames) {
            const int64_t count = std::min<int64_t>(block.size() / kBytesPerFrame, frames - written);
            for (int64_t i = 0; i < count; ++i) {
                for (int c = 0; c < kChannels; ++c) {
                    noise = noise * 1664525u + 1013904223u;
                    const int32_t value = int32_t(noise >> 8) - (1 << 23);
                    const int32_t scaled = value >> (int(((written + i) >> 12) % 8));
                    char* sample = block.data() + (i * kChannels + c) * 3;
                    sample[0] = char(scaled);
                    sample[1] = char(scaled >> 8);
                    sample[2] = char(scaled >> 16);
                }
            }
            file.write(block.constData(), count * kBytesPerFrame);
            written += count;
        }
        ready = file.error() == QFile::NoError;
    }

    QTemporaryDir folder;
    QString path;
    int64_t frames = 0;
    bool ready = false;
};

TBenchWave& BenchWave()
{
    static TBenchWave wave;
    return wave;
}

class TPeakFeeder final : public IImageBlockProcessor
{
public:
    explicit TPeakFeeder(TPeakFileBuilder& builder)
        : m_builder(builder)
    {
    }
    int32_t process(const float* const* channels, int32_t frames, int32_t phase) override
    {
        if (phase == 2)
            return m_builder.finish() ? 0 : -1;
        m_builder.addSamples(channels, frames);
        return 0;
    }

private:
    TPeakFileBuilder& m_builder;
};

void BM_PeakFileOfWave(benchmark::State& state)
{
    TBenchWave& wave = BenchWave();
    if (!wave.ready) {
        state.SkipWithError("the benchmark file could not be written");
        return;
    }
    TAudioFileOpenOptions options;
    options.path = wave.path;
    std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
    if (!file || file->frameCount() != wave.frames) {
        state.SkipWithError("the benchmark file did not open");
        return;
    }
    const QString imagePath = wave.folder.filePath(QStringLiteral("bench.wav.gpk"));
    for (auto _ : state) {
        TFile output(imagePath, TFileOpenMode(EOpenFlag::Create | EOpenFlag::ReadWrite));
        TPeakFileBuilder builder(0, 44100, kChannels, &output, {0, 500});
        TPeakFeeder feeder(builder);
        if (!RunImageBuildPass(*file, TImagePassRange(), feeder, nullptr)) {
            state.SkipWithError("the build failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * wave.frames * kBytesPerFrame);
}
BENCHMARK(BM_PeakFileOfWave)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_PlainReadOfWave(benchmark::State& state)
{
    TBenchWave& wave = BenchWave();
    std::vector<char> block(static_cast<size_t>(kMiB));
    for (auto _ : state) {
        QFile file(wave.path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the benchmark file did not open");
            return;
        }
        uint64_t sum = 0;
        for (qint64 n; (n = file.read(block.data(), qint64(block.size()))) > 0;)
            sum += uint8_t(block[size_t(n - 1)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * wave.frames * kBytesPerFrame);
}
BENCHMARK(BM_PlainReadOfWave)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_FfmpegAstatsOfWave(benchmark::State& state)
{
    TBenchWave& wave = BenchWave();
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    const QStringList arguments = {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                                   QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"),
                                   wave.path, QStringLiteral("-af"), QStringLiteral("astats"), QStringLiteral("-f"),
                                   QStringLiteral("null"), QStringLiteral("-")};
    for (auto _ : state) {
        QProcess process;
        process.start(ffmpeg, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * wave.frames * kBytesPerFrame);
}
BENCHMARK(BM_FfmpegAstatsOfWave)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SoxStatsOfWave(benchmark::State& state)
{
    TBenchWave& wave = BenchWave();
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (sox.isEmpty()) {
        state.SkipWithError("sox is not installed");
        return;
    }
    const QStringList arguments = {wave.path, QStringLiteral("-n"), QStringLiteral("stats")};
    for (auto _ : state) {
        QProcess process;
        process.start(sox, arguments);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            state.SkipWithError("sox failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * wave.frames * kBytesPerFrame);
}
BENCHMARK(BM_SoxStatsOfWave)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The builder alone on float samples in memory: its own cost per frame.
void BM_PeakBuilderFeeding(benchmark::State& state)
{
    const int32_t frames = 1 << 20;
    std::vector<float> left(static_cast<size_t>(frames));
    std::vector<float> right(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) {
        left[size_t(i)] = float((int64_t(i) * 7919) % 2001 - 1000) / 1000.0f;
        right[size_t(i)] = -left[size_t(i)];
    }
    const float* channels[] = {left.data(), right.data()};
    for (auto _ : state) {
        TPeakFileBuilder builder(0, 44100, 2, nullptr, {0, 500});
        for (int32_t start = 0; start < frames; start += 4096) {
            const float* block[] = {channels[0] + start, channels[1] + start};
            builder.addSamples(block, 4096);
        }
        builder.finish();
        benchmark::DoNotOptimize(builder.memoryData());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_PeakBuilderFeeding)->Unit(benchmark::kMillisecond);

} // namespace
