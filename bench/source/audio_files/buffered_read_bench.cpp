// Sequential reading of a large audio data file through the buffered file
// access, beside the plain read of the same bytes into one block that it
// must keep up with, and the conversion to float samples through a segment
// list on top of it. The file (1 GiB; KZ_BENCH_AUDIO_FILE_MIB sets another
// size) is written once per run into the temporary folder; the system's
// page cache usually holds it afterwards, so the numbers compare the
// program's own work rather than the disk.

#include "source/audio_files/audio_file.h"
#include "source/audio_files/buffers/multi_file_buffer.h"
#include "source/audio_files/segments/audio_segment_list.h"
#include "source/audio_files/segments/channel_segment_reader.h"
#include "foundation/files/file.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int64_t kMiB = 1024 * 1024;
constexpr int kChannels = 2;

struct TBenchFile
{
    TBenchFile()
    {
        const int64_t mib = qEnvironmentVariableIntValue("KZ_BENCH_AUDIO_FILE_MIB");
        size = (mib > 0 ? mib : 1024) * kMiB;
        path = folder.filePath(QStringLiteral("bench.raw"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        QByteArray block(int(kMiB), Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 131) >> 3);
        for (int64_t written = 0; written < size; written += kMiB)
            file.write(block);
    }

    QTemporaryDir folder;
    QString path;
    int64_t size = 0;
};

TBenchFile& BenchFile()
{
    static TBenchFile file;
    return file;
}

// Touches every 64-bit word, so that neither side skips the bytes.
uint64_t Fold(const uint8_t* data, int64_t n)
{
    uint64_t sum = 0;
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        sum ^= word;
    }
    for (; i < n; ++i)
        sum += data[i];
    return sum;
}

void BM_PlainRead(benchmark::State& state)
{
    TBenchFile& bench = BenchFile();
    std::vector<uint8_t> block(size_t(state.range(0)));
    for (auto _ : state) {
        const int fd = ::open(QFile::encodeName(bench.path).constData(), O_RDONLY);
        uint64_t sum = 0;
        ssize_t n = 0;
        while ((n = ::read(fd, block.data(), block.size())) > 0)
            sum ^= Fold(block.data(), n);
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bench.size);
}

void BM_BufferedRead(benchmark::State& state)
{
    TBenchFile& bench = BenchFile();
    const TFileReadSpec spec(int32_t(state.range(0)), kSequentialReadOptions);
    for (auto _ : state) {
        TFile file(bench.path, TFileOpenMode(EOpenFlag::Read | EOpenFlag::ShareRead | EOpenFlag::ThreadSafe
                                             | EOpenFlag::ReadAhead));
        TAudioFileReadBuffer buffers(1, spec, 0, true);
        buffers.setFile(0, file, 0, bench.size, kChannels, 2, spec.bufferSize, false);
        uint64_t sum = 0;
        int64_t position = 0;
        while (position < bench.size) {
            const uint8_t* data = buffers.getBuffer(position, 0, true);
            if (!data)
                break;
            const int64_t n = buffers.view(0).dataEnd - data;
            sum ^= Fold(data, n);
            position += n;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bench.size);
}

void BM_SegmentReaderToFloat(benchmark::State& state)
{
    TBenchFile& bench = BenchFile();
    const TSamplePattern pattern(kFormatInt16, kChannels, 44100);
    auto file = std::make_shared<TAudioFile>(&pattern);
    file->setFrameCount(bench.size / pattern.bytesPerFrame());
    file->openDiskFile(-1, bench.path,
                       TFileOpenMode(EOpenFlag::Read | EOpenFlag::ShareRead | EOpenFlag::ThreadSafe
                                     | EOpenFlag::ReadAhead),
                       true);
    TChannelLists lists;
    for (int channel = 0; channel < kChannels; ++channel) {
        lists.append(TAudioSegmentList::create());
        lists.last()->insertSegment(new TAudioFileSegment(file, file->frameCount(), channel), 0);
    }
    constexpr int32_t kBlock = 8192;
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* buffers[] = {left.data(), right.data()};
    for (auto _ : state) {
        TChannelSegmentReader reader(0x3, TFileReadSpec(9, kSequentialReadOptions));
        for (int64_t position = 0; position < file->frameCount(); position += kBlock)
            reader.read(lists, buffers, 0, position, kBlock, true, TChannelReadOptions(), 0, 0, false);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bench.size);
}

// The block size of the plain read, and the purposes of the buffered read
// (64 KiB, 256 KiB and 1 MiB buffers).
BENCHMARK(BM_PlainRead)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BufferedRead)->Arg(37)->Arg(9)->Arg(69)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SegmentReaderToFloat)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
