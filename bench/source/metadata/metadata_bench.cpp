// The WAV header reader beside the file layer's plain reader (which reads
// the same header without records, sampler data or metadata list), the
// ID3v2 frame walk and the tag model beside a plain copy of the tag's
// bytes, and the marker chunks of many markers beside a copy of theirs.

#include "source/metadata/chunks/bext_chunk.h"
#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/info_list.h"
#include "source/metadata/id3/id3_frame_body.h"
#include "source/metadata/id3/id3_tag.h"
#include "source/metadata/id3/id3_tag_model.h"
#include "source/metadata/marker_chunks/bwf_marker_chunks.h"
#include "source/metadata/marker_chunks/riff_marker_chunks.h"
#include "source/metadata/merge/merge_chunk_lists.h"
#include "source/metadata/wave/wave_reader.h"
#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/wave_header_reader.h"
#include "audio_types/layout_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

QByteArray Chunk(const char* id, const QByteArray& data)
{
    return MakeChunk(data, id);
}

// A typical broadcast file: fmt, bext, INFO, iXML, one second of stereo
// 24-bit audio, a cue chunk after it.
const QString& SampleFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        BuildLayoutRegistry();
        QByteArray fmt(16, '\0');
        qToLittleEndian<quint16>(1, fmt.data());
        qToLittleEndian<quint16>(2, fmt.data() + 2);
        qToLittleEndian<quint32>(48000, fmt.data() + 4);
        qToLittleEndian<quint32>(48000 * 6, fmt.data() + 8);
        qToLittleEndian<quint16>(6, fmt.data() + 12);
        qToLittleEndian<quint16>(24, fmt.data() + 14);
        const TInfoMap info{{"INAM", "Title"}, {"IART", "Artist"}, {"ICMT", QByteArray(300, 'c')}};
        const QByteArray body = QByteArray("WAVE") + Chunk("fmt ", fmt)
            + Chunk("bext", MakeBext(DefaultBextHeader(), QByteArray(200, 'h')))
            + MakeChunk(MakeInfoList(info), "LIST", "INFO") + Chunk("iXML", QByteArray(4000, 'x'))
            + Chunk("data", QByteArray(48000 * 6, '\0')) + Chunk("cue ", QByteArray(52, '\0'));
        QByteArray bytes("RIFF");
        char size[4];
        qToLittleEndian<quint32>(quint32(body.size()), size);
        bytes.append(size, 4);
        bytes += body;
        const QString file = folder.filePath(QStringLiteral("bench.wav"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return file;
    }();
    return path;
}

void BM_ReadWaveInfo(benchmark::State& state)
{
    const QString& path = SampleFile();
    for (auto _ : state) {
        TAudioFile file;
        ReadWaveInfo(file, path, false, &file.waveHeader, false, false, nullptr);
        benchmark::DoNotOptimize(file.dataOffset);
    }
}
BENCHMARK(BM_ReadWaveInfo);

void BM_ReadPlainWaveInfo(benchmark::State& state)
{
    const QString& path = SampleFile();
    for (auto _ : state) {
        TAudioFile file;
        ReadPlainWaveInfo(file, path, file.waveHeader, 0);
        benchmark::DoNotOptimize(file.dataOffset);
    }
}
BENCHMARK(BM_ReadPlainWaveInfo);

// Twelve text frames and a 100 KB picture.
const QByteArray& SampleTag()
{
    static const QByteArray tag = [] {
        Id3FrameMap frames;
        for (const char* id : {"TIT2", "TALB", "TPE1", "TPE2", "TCOM", "TCON", "TYER", "TRCK", "TPOS", "TSRC",
                               "TENC", "TCOP"})
            AddId3Frame(frames, id, MakeId3FrameBody(id, {}, QStringLiteral("Some text \u00e9")));
        return BuildId3v2Tag(frames, {MakeId3PictureBody("image/jpeg", 3, {}, QByteArray(100000, 'j'))});
    }();
    return tag;
}

void BM_ExtractId3Frames(benchmark::State& state)
{
    const QByteArray& tag = SampleTag();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExtractId3Frames(tag));
    state.SetBytesProcessed(int64_t(state.iterations()) * tag.size());
}
BENCHMARK(BM_ExtractId3Frames);

void BM_CopyId3Bytes(benchmark::State& state)
{
    const QByteArray& tag = SampleTag();
    QByteArray copy(tag.size(), Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(copy.data(), tag.constData(), size_t(tag.size()));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * tag.size());
}
BENCHMARK(BM_CopyId3Bytes);

void BM_Id3TagModelRoundTrip(benchmark::State& state)
{
    const QByteArray& tag = SampleTag();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteId3TagModel(ReadId3TagModel(tag)));
    state.SetBytesProcessed(int64_t(state.iterations()) * tag.size());
}
BENCHMARK(BM_Id3TagModelRoundTrip);

void BM_MergeId3Tags(benchmark::State& state)
{
    const QByteArray& overlay = SampleTag();
    Id3FrameMap frames;
    AddId3Frame(frames, "TIT2", MakeId3FrameBody("TIT2", {}, QStringLiteral("#Source# (live)")));
    const QByteArray suffix = BuildId3v2Tag(frames, {});
    for (auto _ : state) {
        QByteArray base = overlay;
        benchmark::DoNotOptimize(MergeId3Tags(base, suffix));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * overlay.size());
}
BENCHMARK(BM_MergeId3Tags);

// Markers in pairs of linked region starts and ends, with names and comments.
const TMarkerSequence& ManyMarkers()
{
    static const TRetainPtr<TMarkerSequence> sequence = [] {
        TRetainPtr<TMarkerSequence> markers(new TMarkerSequence(20000));
        markers->sort();
        for (int i = 0; i < 10000; ++i) {
            const TRetainPtr<TMarker> start = markers->insertMarker(
                new TMarker(QStringLiteral("Region %1").arg(i), QStringLiteral("comment"), i * 1000, 11, 0, 0));
            const TRetainPtr<TMarker> end
                = markers->insertMarker(new TMarker(QStringLiteral("End %1").arg(i), {}, i * 1000 + 500, 12, 0, 0));
            start->setRightLinkId(end->id());
            end->setLeftLinkId(start->id());
        }
        return markers;
    }();
    return *sequence;
}

qsizetype TotalSize(const QList<QByteArray>& chunks)
{
    qsizetype size = 0;
    for (const QByteArray& chunk : chunks)
        size += chunk.size();
    return size;
}

void BM_WriteMarkerChunks(benchmark::State& state)
{
    const TMarkerSequence& markers = ManyMarkers();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QList<QByteArray> chunks = WriteRiffMarkerChunks(markers) + WriteBwfMarkerChunk(markers);
        bytes = TotalSize(chunks);
        benchmark::DoNotOptimize(chunks.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_WriteMarkerChunks);

void BM_ReadMarkerChunks(benchmark::State& state)
{
    const QList<QByteArray> chunks = WriteRiffMarkerChunks(ManyMarkers()) + WriteBwfMarkerChunk(ManyMarkers());
    TChunkRecords records;
    records.setFileType(3);
    for (const QByteArray& chunk : chunks)
        records.riffChunks.append(ChunkRecordFromChunk(chunk));
    for (auto _ : state) {
        TChunkRecords copy = records;
        TRetainPtr<TMarkerSequence> read;
        TEditableMarkers target(read);
        ReadMarkerChunks(copy, target, false);
        benchmark::DoNotOptimize(read.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TotalSize(chunks));
}
BENCHMARK(BM_ReadMarkerChunks);

void BM_CopyMarkerChunkBytes(benchmark::State& state)
{
    const QByteArray bytes = WriteRiffMarkerChunks(ManyMarkers()).join() + WriteBwfMarkerChunk(ManyMarkers()).join();
    QByteArray copy(bytes.size(), Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.constData(), size_t(bytes.size()));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_CopyMarkerChunkBytes);

} // namespace
