#include "base/vst/preset_file.h"

#include "base/b_stream.h"

#include <cstring>
#include <limits>

namespace Halvorn::Vst {

namespace {

constexpr char8 kChunkIds[kNumPresetChunks][4] = {
    {'V', 'S', 'T', '3'}, {'C', 'o', 'm', 'p'}, {'C', 'o', 'n', 't'},
    {'P', 'r', 'o', 'g'}, {'I', 'n', 'f', 'o'}, {'L', 'i', 's', 't'},
};

constexpr int32 kClassIdLength = 32;

bool sameId(const ChunkID a, const ChunkID b)
{
    return std::memcmp(a, b, sizeof(ChunkID)) == 0;
}

bool validType(ChunkType type)
{
    return type >= 0 && type < kNumPresetChunks;
}

// A write the stream does not offer counts as done.
bool writeDone(tresult result)
{
    return result == S_OK || result == E_NOTIMPL;
}

} // namespace

PresetFile::PresetFile(IBStream* stream) : stream(stream)
{
    if (stream)
        stream->addRef();
}

PresetFile::~PresetFile()
{
    if (stream)
        stream->release();
}

const char8* PresetFile::chunkId(ChunkType type)
{
    return validType(type) ? kChunkIds[type] : nullptr;
}

const PresetFile::Entry* PresetFile::getEntry(ChunkType type) const
{
    if (!validType(type))
        return nullptr;
    for (int32 i = 0; i < entryCount; ++i) {
        if (sameId(entries[i].id, kChunkIds[type]))
            return &entries[i];
    }
    return nullptr;
}

bool PresetFile::readID(ChunkID id)
{
    int32 read = 0;
    return stream && stream->read(id, sizeof(ChunkID), &read) == S_OK && read == int32(sizeof(ChunkID));
}

bool PresetFile::writeID(const ChunkID id)
{
    int32 written = 0;
    return stream && stream->write(id, sizeof(ChunkID), &written) == S_OK && written == int32(sizeof(ChunkID));
}

bool PresetFile::readInt32(int32& value)
{
    uint8 bytes[4];
    int32 read = 0;
    if (!stream || stream->read(bytes, 4, &read) != S_OK || read != 4)
        return false;
    value = int32(uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 | uint32(bytes[3]) << 24);
    return true;
}

bool PresetFile::writeInt32(int32 value)
{
    uint8 bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8(uint32(value) >> (8 * i));
    int32 written = 0;
    return stream && stream->write(bytes, 4, &written) == S_OK && written == 4;
}

bool PresetFile::readInt64(int64& value)
{
    uint8 bytes[8];
    int32 read = 0;
    if (!stream || stream->read(bytes, 8, &read) != S_OK || read != 8)
        return false;
    uint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | bytes[i];
    value = int64(v);
    return true;
}

bool PresetFile::writeInt64(int64 value)
{
    uint8 bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = uint8(uint64(value) >> (8 * i));
    int32 written = 0;
    return stream && stream->write(bytes, 8, &written) == S_OK && written == 8;
}

bool PresetFile::seekTo(int64 position)
{
    int64 result = -1;
    return stream && stream->seek(position, kIBSeekSet, &result) == S_OK && result == position;
}

bool PresetFile::writeHeader()
{
    char8 text[kClassIdLength + 1] = {};
    classId.toPlainString(text);
    if (!seekTo(0) || !writeID(kChunkIds[kHeader]) || !writeInt32(kFormatVersion))
        return false;
    int32 written = 0;
    const tresult result = stream->write(text, kClassIdLength, &written);
    if (!writeDone(result) || (result == S_OK && written != kClassIdLength))
        return false;
    return writeInt64(0); // the list offset, filled in by writeChunkList
}

bool PresetFile::beginChunk(Entry& entry, ChunkType type)
{
    if (!stream || !validType(type) || entryCount >= kMaxEntries)
        return false;
    int64 position = 0;
    if (stream->tell(&position) != S_OK)
        return false;
    std::memcpy(entry.id, kChunkIds[type], sizeof(ChunkID));
    entry.offset = position;
    entry.size = 0;
    return true;
}

bool PresetFile::endChunk(Entry& entry)
{
    if (!stream || entryCount >= kMaxEntries)
        return false;
    int64 position = 0;
    if (stream->tell(&position) != S_OK)
        return false;
    entry.size = position - entry.offset;
    entries[entryCount++] = entry;
    return true;
}

bool PresetFile::writeChunk(const void* data, int32 size, ChunkType type)
{
    if (getEntry(type) || size < 0 || (size > 0 && !data))
        return false;
    Entry entry {};
    if (!beginChunk(entry, type))
        return false;
    int32 written = 0;
    const tresult result = stream->write(data, size, &written);
    if (!writeDone(result) || (result == S_OK && written != size))
        return false;
    return endChunk(entry);
}

bool PresetFile::writeChunkList()
{
    int64 listOffset = 0;
    if (!stream || stream->tell(&listOffset) != S_OK)
        return false;
    if (!seekTo(kListOffsetPos) || !writeInt64(listOffset) || !seekTo(listOffset))
        return false;
    if (!writeID(kChunkIds[kChunkList]) || !writeInt32(entryCount))
        return false;
    for (int32 i = 0; i < entryCount; ++i) {
        if (!writeID(entries[i].id) || !writeInt64(entries[i].offset) || !writeInt64(entries[i].size))
            return false;
    }
    return true;
}

bool PresetFile::readEntry(Entry& entry)
{
    return readID(entry.id) && readInt64(entry.offset) && readInt64(entry.size);
}

bool PresetFile::acceptable(const Entry& entry, int64 listOffset, int64 streamEnd) const
{
    if (entry.offset < kHeaderSize || entry.size < 0)
        return false;
    const int64 limit = streamEnd >= 0 && streamEnd < listOffset ? streamEnd : listOffset;
    if (entry.offset > limit || entry.size > limit - entry.offset)
        return false;
    for (int32 i = 0; i < entryCount; ++i) {
        const Entry& other = entries[i];
        const bool overlaps = entry.size > 0 && other.size > 0 && entry.offset < other.offset + other.size
                              && other.offset < entry.offset + entry.size;
        if (overlaps)
            return false;
    }
    return true;
}

bool PresetFile::readChunkList()
{
    entryCount = 0;
    if (!seekTo(0))
        return false;

    ChunkID id;
    int32 version = 0;
    if (!readID(id) || !sameId(id, kChunkIds[kHeader]) || !readInt32(version))
        return false;
    char8 text[kClassIdLength + 1] = {};
    int32 read = 0;
    const tresult result = stream->read(text, kClassIdLength, &read);
    if ((result != S_OK && result != E_NOTIMPL) || read != kClassIdLength)
        return false;
    int64 listOffset = 0;
    if (!readInt64(listOffset) || listOffset < kHeaderSize || !seekTo(listOffset))
        return false;
    classId.fromPlainString(text); // an invalid text leaves the id as it was

    // Where the stream ends, when it can tell.
    int64 streamEnd = -1;
    if (stream->seek(0, kIBSeekEnd, &streamEnd) != S_OK || !seekTo(listOffset))
        streamEnd = -1;
    if (streamEnd < 0 && !seekTo(listOffset))
        return false;

    int32 count = 0;
    if (!readID(id) || !sameId(id, kChunkIds[kChunkList]) || !readInt32(count))
        return false;
    if (count > kMaxEntries)
        count = kMaxEntries;
    for (int32 i = 0; i < count; ++i) {
        Entry entry {};
        if (!readEntry(entry))
            break;
        if (acceptable(entry, listOffset, streamEnd))
            entries[entryCount++] = entry;
    }
    return entryCount > 0;
}

} // namespace Halvorn::Vst
