#include "source/metadata/chunks/chunk_list.h"

#include "source/metadata/chunks/private_chunks.h"
#include "source/audio_files/formats/metadata_chunks.h"
#include "foundation/logging/log_categories.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kChunkHeaderSize = 8;

qsizetype EvenSize(qsizetype size)
{
    return size + (size & 1);
}

// One chunk of a walk: where its header starts, its declared size and where
// the next one starts. Sizes are trusted only as far as the array reaches.
struct TWalkChunk
{
    qsizetype start = 0;
    qsizetype size = 0;
    qsizetype next = 0;
};

// The chunk at position, or false when its header or its data does not fit
// in the array (the rest of the list then counts as absent).
bool ChunkAt(const QByteArray& list, qsizetype position, TWalkChunk& chunk)
{
    if (list.size() - position < kChunkHeaderSize)
        return false;
    const int32_t size = qFromLittleEndian<qint32>(list.constData() + position + 4);
    if (size < 0 || qsizetype(size) > list.size() - position - kChunkHeaderSize)
        return false;
    chunk.start = position;
    chunk.size = size;
    chunk.next = std::min(list.size(), position + kChunkHeaderSize + EvenSize(size));
    return true;
}

bool ListChunkHasType(const QByteArray& list, const TWalkChunk& chunk, const char* listType)
{
    return !listType
        || (chunk.size >= 4 && std::memcmp(list.constData() + chunk.start + kChunkHeaderSize, listType, 4) == 0);
}

bool Matches(const QByteArray& list, const TWalkChunk& chunk, const char* id, const char* listType, bool anyId3)
{
    const char* chunkId = list.constData() + chunk.start;
    const bool idMatches = anyId3 ? IsId3ChunkId(chunkId) : std::memcmp(chunkId, id, 4) == 0;
    return idMatches && ListChunkHasType(list, chunk, listType);
}

} // namespace

uint32_t ChunkIdAt(const char* bytes) noexcept
{
    return qFromLittleEndian<quint32>(bytes);
}

QByteArray ChunkIdText(uint32_t id)
{
    char bytes[4];
    qToLittleEndian<quint32>(id, bytes);
    return QByteArray(bytes, qsizetype(strnlen(bytes, 4)));
}

bool IsChunkList(const QByteArray& list)
{
    if (list.size() < kChunkHeaderSize)
        return false;
    for (int i = 0; i < 4; ++i) {
        const auto byte = uint8_t(list[i]);
        if (byte < 0x20 || byte > 0x7F)
            return false;
    }
    const int32_t size = qFromLittleEndian<qint32>(list.constData() + 4);
    return size > 0 && qsizetype(size) <= list.size() - kChunkHeaderSize;
}

bool IsId3ChunkId(const char* id)
{
    return std::memcmp(id, "id3 ", 4) == 0 || std::memcmp(id, "ID3 ", 4) == 0 || std::memcmp(id, "ID32", 4) == 0;
}

QByteArray FindChunk(const QByteArray& list, const char* id, const char* listType)
{
    if (!IsChunkList(list))
        return {};
    TWalkChunk chunk;
    for (qsizetype position = 0; ChunkAt(list, position, chunk); position = chunk.next) {
        if (Matches(list, chunk, id, listType, false)) {
            const qsizetype skip = listType ? 4 : 0;
            return list.mid(chunk.start + kChunkHeaderSize + skip, chunk.size - skip);
        }
    }
    return {};
}

QByteArray MakeChunk(const QByteArray& data, const char* id, const char* listType)
{
    if (!listType)
        return MakeMetadataChunk(id, data);
    return MakeMetadataChunk(id, QByteArray(listType, 4) + data);
}

void SetChunk(const QByteArray& data, QByteArray& list, const char* id, const char* listType)
{
    const QByteArray replacement = data.isEmpty() ? QByteArray() : MakeChunk(data, id, listType);
    const bool anyId3 = IsId3ChunkId(id);
    TWalkChunk chunk;
    for (qsizetype position = 0; ChunkAt(list, position, chunk); position = chunk.next) {
        if (Matches(list, chunk, id, listType, anyId3)) {
            list.replace(chunk.start, chunk.next - chunk.start, replacement);
            return;
        }
    }
    list += replacement;
}

QByteArray WholeChunkData(const QByteArray& chunk)
{
    if (chunk.size() < kChunkHeaderSize)
        return {};
    const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
    return chunk.mid(kChunkHeaderSize, qsizetype(std::min<quint64>(size, quint64(chunk.size() - kChunkHeaderSize))));
}

TMetaDataSnapshot MakeMetaDataSnapshot(const QByteArray& list)
{
    const QByteArray id3v2 = FindId3Chunk(list);
    TMetaDataSnapshot snapshot = {
        {"INFO", FindChunk(list, "LIST", "INFO")},
        {"MD5", FindChunk(list, "MD5 ")},
        {"axml", FindChunk(list, "axml")},
        {"bext", FindChunk(list, "bext")},
        {"cart", FindChunk(list, "cart")},
        {"iXML", FindChunk(list, "iXML")},
        {"id2", id3v2},
        {"id3", FindChunk(list, "id31")},
    };
    std::sort(snapshot.begin(), snapshot.end());
    return snapshot;
}

bool MetaDataChunksEqual(const QByteArray& a, const QByteArray& b)
{
    return MakeMetaDataSnapshot(a) == MakeMetaDataSnapshot(b);
}

QString ReadFixedText(const char* field, int width)
{
    return QString::fromUtf8(field, qsizetype(strnlen(field, size_t(std::max(width, 0)))));
}

bool WriteFixedBytes(const QByteArray& bytes, char* field, int width)
{
    if (width <= 0)
        return false;
    std::memset(field, 0, size_t(width));
    const size_t count = strnlen(bytes.constData(), std::min<size_t>(size_t(bytes.size()), size_t(width)));
    std::memcpy(field, bytes.constData(), count);
    return field[0] != 0;
}

bool WriteFixedText(const QString& text, char* field, int width)
{
    return WriteFixedBytes(text.toUtf8(), field, width);
}

void WarnNoGoZoneOnce(std::atomic<bool>& flag, const char* operation, int number)
{
    if (!flag.exchange(true, std::memory_order_relaxed))
        qCWarning(LogNoGoZone, "%s", MakeFunctionLineText(operation, number).constData());
}
