// Zero-crossing snapping per mouse move: the worst case scans the whole
// 50 ms range at 44.1 kHz (2205 frames of two channels) and finds nothing.
// Beside it the baseline of the same comparison over samples already in
// memory. A mouse move has a 16 ms frame.

#include "source/wave/wave_zero_crossing.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/wave.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int64_t kZcBenchFrames = 44100;

void ZcBenchPutLe(QByteArray& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// One second of stereo 16-bit audio that never reaches zero.
TRetainPtr<TWave> ZcBenchWave()
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("positive.wav"));
    QByteArray data;
    for (int64_t f = 0; f < kZcBenchFrames * 2; ++f)
        ZcBenchPutLe(data, uint16_t(1000 + f % 500), 2);
    QByteArray body = "WAVEfmt ";
    ZcBenchPutLe(body, 16, 4);
    ZcBenchPutLe(body, 1, 2);
    ZcBenchPutLe(body, 2, 2);
    ZcBenchPutLe(body, 44100, 4);
    ZcBenchPutLe(body, 44100 * 4, 4);
    ZcBenchPutLe(body, 4, 2);
    ZcBenchPutLe(body, 16, 2);
    body += "data";
    ZcBenchPutLe(body, uint32_t(data.size()), 4);
    body += data;
    QByteArray bytes = "RIFF";
    ZcBenchPutLe(bytes, uint32_t(body.size()), 4);
    bytes += body;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    file.close();
    TAudioFileOpenOptions options;
    options.path = path;
    const std::shared_ptr<TAudioFile> opened = OpenAudioFile(options);
    return opened ? TWave::createFromAudioFile(nullptr, opened) : TRetainPtr<TWave>();
}

void BM_ZeroCrossingScanFromTheFile(benchmark::State& state)
{
    const TRetainPtr<TWave> wave = ZcBenchWave();
    if (!wave) {
        state.SkipWithError("no test file");
        return;
    }
    const TRetainPtr<TWaveModel> model = wave->currentModel();
    int64_t position = 10000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindZeroCrossing(model, position, 3, kZcBenchFrames - 1, 50));
        position = position == 10000 ? 30000 : 10000;
    }
}
BENCHMARK(BM_ZeroCrossingScanFromTheFile)->Unit(benchmark::kMicrosecond);

void BM_ZeroCrossingScanInMemoryBaseline(benchmark::State& state)
{
    std::vector<int16_t> samples(size_t(kZcBenchFrames * 2));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(1000 + i % 500);
    for (auto _ : state) {
        int64_t found = -1;
        for (int64_t f = 10001; f < 10000 + 2205 && found < 0; ++f) {
            for (int c = 0; c < 2; ++c) {
                const int16_t before = samples[size_t((f - 1) * 2 + c)];
                const int16_t now = samples[size_t(f * 2 + c)];
                if (now >= before && now >= 0 && before <= 0)
                    found = f;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ZeroCrossingScanInMemoryBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
