#include "source/metadata/chunks/chunk_records.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/wave/wave_format.h"
#include "source/audio_files/audio_file.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kFileTypeRiff = 3;
constexpr int32_t kFileTypeAiffRecords = 4;

bool RecordHasListType(const TChunkRecord& record, const char* listType)
{
    return !listType
        || (record.size > 4 && record.data.size() >= 4 && std::memcmp(record.data.constData(), listType, 4) == 0);
}

bool IsCopiedMetaData(uint32_t id)
{
    return id == ChunkId("cart") || id == ChunkId("id3 ") || id == ChunkId("ID3 ") || id == ChunkId("ID32");
}

bool IsMovedMetaData(const TChunkRecord& record)
{
    if (record.id == ChunkId("LIST"))
        return record.data.size() > 4 && std::memcmp(record.data.constData(), "INFO", 4) == 0;
    return record.id == ChunkId("bext") || record.id == ChunkId("MD5 ") || record.id == ChunkId("iXML")
        || record.id == ChunkId("axml") || record.id == ChunkId("aXML");
}

} // namespace

void TChunkRecords::setFileType(int32_t type)
{
    if (type == m_fileType)
        return;
    m_fileType = type;
    if (type != kFileTypeRiff)
        riffChunks.clear();
    if (type != kFileTypeAiffRecords)
        otherChunks.clear();
}

QByteArray MakeChunkFromRecord(const TChunkRecord& record)
{
    const qsizetype size = qsizetype(record.size);
    QByteArray chunk(8 + size + (size & 1), '\0');
    qToLittleEndian<quint32>(record.id, chunk.data());
    qToLittleEndian<quint32>(record.size, chunk.data() + 4);
    std::memcpy(chunk.data() + 8, record.data.constData(), size_t(std::min(size, record.data.size())));
    return chunk;
}

TChunkRecord ChunkRecordFromChunk(const QByteArray& chunk)
{
    TChunkRecord record;
    if (chunk.size() < 8)
        return record;
    record.id = ChunkIdAt(chunk.constData());
    record.level = 1;
    record.data = WholeChunkData(chunk);
    record.size = uint32_t(record.data.size());
    if (record.data.size() & 1)
        record.data.append('\0');
    if (record.id == ChunkId("LIST") && record.data.size() >= 4)
        record.listType = ChunkIdAt(record.data.constData());
    return record;
}

void RemoveChunkRecords(QList<TChunkRecord>& records, const char* id, const char* listType, QByteArray* collected)
{
    const uint32_t wanted = ChunkIdAt(id);
    for (qsizetype i = 0; i < records.size();) {
        const TChunkRecord& record = records[i];
        if (record.id != wanted || !RecordHasListType(record, listType)) {
            ++i;
            continue;
        }
        if (collected)
            collected->append(record.data.left(qsizetype(record.size)));
        records.removeAt(i);
    }
}

void RemoveSamplerChunkRecords(QList<TChunkRecord>& records)
{
    RemoveChunkRecords(records, "smpl");
    RemoveChunkRecords(records, "inst");
}

QByteArray CollectMetaDataChunks(QList<TChunkRecord>& records)
{
    QByteArray list;
    try {
        for (qsizetype i = 0; i < records.size();) {
            const TChunkRecord& record = records[i];
            const bool moved = IsMovedMetaData(record);
            if (moved || IsCopiedMetaData(record.id))
                list += MakeChunkFromRecord(record);
            if (moved)
                records.removeAt(i);
            else
                ++i;
        }
    } catch (const std::bad_alloc&) {
        // What was collected so far stays.
    }
    return list;
}

void CollectMetaDataChunks(TAudioFile& file)
{
    TChunkRecords records = ChunkRecordsOf(file);
    file.formatSpec.properties.attributeBytes = CollectMetaDataChunks(records.riffChunks);
    StoreChunkRecords(file, records);
}

TChunkRecords ChunkRecordsOf(const TAudioFile& file)
{
    TChunkRecords records;
    records.setFileType(kFileTypeRiff);
    records.riffChunks.reserve(file.metadata.chunks.size());
    for (const QByteArray& chunk : file.metadata.chunks)
        records.riffChunks.append(ChunkRecordFromChunk(chunk));
    records.ambisonicRead = IsAmbisonicFormat(file.waveHeader.get()) ? 1 : 0;
    return records;
}

void StoreChunkRecords(TAudioFile& file, const TChunkRecords& records)
{
    QList<QByteArray> chunks;
    chunks.reserve(records.riffChunks.size());
    for (const TChunkRecord& record : records.riffChunks)
        chunks.append(MakeChunkFromRecord(record));
    file.metadata.chunks = chunks;
}
