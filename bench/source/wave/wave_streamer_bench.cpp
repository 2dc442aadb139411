// The audio-file streamer per frame, for small and large blocks, 2 and 8
// channels, with and without versions being published between blocks,
// beside the plain baseline: libsndfile reading the same WAV file and
// copying the frames into planar double buffers.

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/wave_input_streamer.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <map>
#include <vector>

namespace {

constexpr int64_t kFrames = 44100 * 20;

void PutLe(QByteArray& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// A 16-bit PCM WAV per channel count, written once per run.
QString BenchWav(int32_t channels)
{
    static QTemporaryDir folder;
    static std::map<int32_t, QString> made;
    if (made.count(channels))
        return made[channels];
    const QString path = folder.filePath(QStringLiteral("bench%1.wav").arg(channels));
    QByteArray data;
    data.reserve(qsizetype(kFrames * channels * 2));
    for (int64_t f = 0; f < kFrames; ++f) {
        for (int32_t c = 0; c < channels; ++c)
            PutLe(data, uint16_t(int16_t((f * 31 + c * 977) % 60000 - 30000)), 2);
    }
    QByteArray fmt;
    PutLe(fmt, channels > 2 ? 0xFFFE : 1, 2);
    PutLe(fmt, uint32_t(channels), 2);
    PutLe(fmt, 44100, 4);
    PutLe(fmt, uint32_t(44100 * channels * 2), 4);
    PutLe(fmt, uint32_t(channels * 2), 2);
    PutLe(fmt, 16, 2);
    if (channels > 2) {
        PutLe(fmt, 22, 2);
        PutLe(fmt, 16, 2);
        PutLe(fmt, 0, 4);
        fmt.append(QByteArray::fromHex("0100000000001000800000aa00389b71"));
    }
    QByteArray body = "WAVEfmt ";
    PutLe(body, uint32_t(fmt.size()), 4);
    body += fmt + "data";
    PutLe(body, uint32_t(data.size()), 4);
    body += data;
    QByteArray file = "RIFF";
    PutLe(file, uint32_t(body.size()), 4);
    QFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(file + body);
        out.close();
    }
    made[channels] = path;
    return path;
}

TRetainPtr<TWaveModel> VersionOf(const QString& path, int32_t channels)
{
    TAudioFileOpenOptions options;
    options.path = path;
    std::shared_ptr<TAudioFile> file = OpenAudioFile(options);
    TRetainPtr<TWaveModel> version(new TWaveModel());
    if (!file)
        return version;
    version->rootFiles = {file};
    version->audioFormat = file->samplePattern;
    version->channelLists = TWaveModel::SegmentListsFromRootFiles(version->rootFiles, channels);
    return version;
}

// Arguments: channels, block frames, publish a version every this many blocks (0: never).
void BM_WaveStreamer(benchmark::State& state)
{
    const int32_t channels = int32_t(state.range(0));
    const int32_t block = int32_t(state.range(1));
    const int64_t publishEvery = state.range(2);
    TRetainPtr<TWaveModelSource> source(new TWaveModelSource());
    source->publish(VersionOf(BenchWav(channels), channels));
    std::vector<std::vector<double>> buffers(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(block)));
    std::vector<double*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back(buffer.data());
    auto streamer = std::make_unique<TWaveInputStreamer<double>>(
        source, ~uint64_t(0), TWaveInputStreamer<double>::DefaultReadSpec(), TReadMapSystem(0, kFrames));
    TReadBlockRequest request;
    int64_t blocks = 0;
    for (auto _ : state) {
        if (publishEvery > 0 && blocks % publishEvery == 0) {
            state.PauseTiming();
            TRetainPtr<TWaveModel> next = source->published();
            TWaveModel::Detach(next);
            source->publish(next);
            state.ResumeTiming();
        }
        if (streamer->readBlock(pointers.data(), 0, block, request) <= 0) {
            state.PauseTiming();
            streamer = std::make_unique<TWaveInputStreamer<double>>(
                source, ~uint64_t(0), TWaveInputStreamer<double>::DefaultReadSpec(), TReadMapSystem(0, kFrames));
            state.ResumeTiming();
        }
        ++blocks;
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_WaveStreamer)
    ->ArgNames({"channels", "block", "publishEvery"})
    ->Args({2, 64, 0})
    ->Args({2, 4096, 0})
    ->Args({8, 64, 0})
    ->Args({8, 4096, 0})
    ->Args({2, 4096, 4})
    ->Args({8, 4096, 4});

// The baseline: libsndfile reads interleaved doubles, then a planar copy.
void BM_SndfileReadAndCopy(benchmark::State& state)
{
    const int32_t channels = int32_t(state.range(0));
    const int32_t block = int32_t(state.range(1));
    const QByteArray path = QFile::encodeName(BenchWav(channels));
    SF_INFO info{};
    SNDFILE* file = sf_open(path.constData(), SFM_READ, &info);
    if (!file) {
        state.SkipWithError("libsndfile could not open the file");
        return;
    }
    std::vector<double> interleaved(size_t(block) * size_t(channels));
    std::vector<std::vector<double>> buffers(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(block)));
    for (auto _ : state) {
        sf_count_t got = sf_readf_double(file, interleaved.data(), block);
        if (got < block) {
            sf_seek(file, 0, SEEK_SET);
            got = sf_readf_double(file, interleaved.data(), block);
        }
        for (sf_count_t f = 0; f < got; ++f) {
            for (int32_t c = 0; c < channels; ++c)
                buffers[size_t(c)][size_t(f)] = interleaved[size_t(f) * size_t(channels) + size_t(c)];
        }
        benchmark::DoNotOptimize(buffers[0].data());
    }
    sf_close(file);
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_SndfileReadAndCopy)
    ->ArgNames({"channels", "block"})
    ->Args({2, 64})
    ->Args({2, 4096})
    ->Args({8, 64})
    ->Args({8, 4096});

} // namespace
