// Writing and reading a 10 MB archive, beside a plain copy of the same bytes.
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Two shapes of about 10 MB: few large sections (clips with a block of
// state each) and many small ones (a long list of items).
struct TShape
{
    int sections;
    int valuesPerSection;
    int blockBytes;
};

constexpr TShape kFewLarge{2000, 40, 4096};
constexpr TShape kManySmall{100000, 6, 0};

void WriteArchive(TArchiveSerializer& writer, const TShape& shape)
{
    const QByteArray block(shape.blockBytes, 'b');
    const QString name = QStringLiteral("Track take 12 (edited)");
    for (int s = 0; s < shape.sections; ++s) {
        TArchiveWriteSection section(writer, TArchiveKey("clp", s));
        for (int v = 0; v < shape.valuesPerSection; v += 4) {
            writer.writeInt(s + v, TArchiveKey("i", v));
            writer.writeDouble(s * 0.5, TArchiveKey("d", v));
            writer.writeInt64(qint64(s) << 20, TArchiveKey("l", v));
            writer.writeString(name, TArchiveKey("n", v));
        }
        if (!block.isEmpty())
            writer.writeBytes(block, "blk");
    }
}

qint64 ReadArchive(TArchiveDeserializer& reader, const TShape& shape)
{
    qint64 sum = 0;
    for (int s = 0; s < shape.sections; ++s) {
        TArchiveReadSection section(reader, TArchiveKey("clp", s));
        for (int v = 0; v < shape.valuesPerSection; v += 4) {
            sum += reader.readInt(0, TArchiveKey("i", v));
            sum += qint64(reader.readDouble(0, TArchiveKey("d", v)));
            sum += reader.readInt64(0, TArchiveKey("l", v));
            sum += reader.readString({}, TArchiveKey("n", v)).size();
        }
        if (shape.blockBytes > 0)
            sum += reader.readBytes({}, "blk").size();
    }
    return sum;
}

QByteArray Archive(int mode, const TShape& shape)
{
    TArchiveSerializer writer(mode, "Bench");
    WriteArchive(writer, shape);
    return writer.data();
}

void BM_ArchiveWrite(benchmark::State& state, int mode, TShape shape)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        TArchiveSerializer writer(mode, "Bench");
        WriteArchive(writer, shape);
        bytes = writer.finish();
        benchmark::DoNotOptimize(writer.stream().begin);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK_CAPTURE(BM_ArchiveWrite, BinaryFewLarge, 0, kFewLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArchiveWrite, BinaryManySmall, 0, kManySmall)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArchiveWrite, XmlFewLarge, 1, kFewLarge)->Unit(benchmark::kMillisecond);

void BM_ArchiveRead(benchmark::State& state, int mode, TShape shape)
{
    const QByteArray data = Archive(mode, shape);
    for (auto _ : state) {
        TArchiveDeserializer reader(mode, data, false, true);
        benchmark::DoNotOptimize(ReadArchive(reader, shape));
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["MB"] = double(data.size()) / 1e6;
}
BENCHMARK_CAPTURE(BM_ArchiveRead, BinaryFewLarge, 0, kFewLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArchiveRead, BinaryManySmall, 0, kManySmall)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArchiveRead, XmlFewLarge, 1, kFewLarge)->Unit(benchmark::kMillisecond);

// What any reader of the same bytes pays at least: one copy.
void BM_ArchiveCopyBaseline(benchmark::State& state)
{
    const QByteArray data = Archive(0, kFewLarge);
    std::vector<char> copy(size_t(data.size()));
    for (auto _ : state) {
        std::memcpy(copy.data(), data.constData(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ArchiveCopyBaseline)->Unit(benchmark::kMillisecond);

} // namespace
