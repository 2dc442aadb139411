#pragma once

#include "base/types.h"
#include "base/uid.h"

namespace Halvorn {
class IBStream;
}

// The plug-in preset file ("vstpreset"): a header naming the plug-in class, the
// chunks (processor state, controller state, ...) and, at the end, a list that
// says where each chunk lies. All numbers little-endian.
//
//   0  "VST3"   4  version (1)   8  class id, 32 hex digits   40  list offset (int64)
//   48 chunk data ...   list: "List", count (int32), count x {id, offset (int64), size (int64)}
namespace Halvorn::Vst {

using ChunkID = char8[4];

enum ChunkType : int32 {
    kHeader = 0,
    kComponentState = 1,
    kControllerState = 2,
    kProgramData = 3,
    kMetaInfo = 4,
    kChunkList = 5,
    kNumPresetChunks = 6,
};

class PresetFile
{
public:
    static constexpr int32 kMaxEntries = 128;
    static constexpr int32 kFormatVersion = 1;
    static constexpr int64 kHeaderSize = 48;
    static constexpr int64 kListOffsetPos = 40;

    struct Entry
    {
        ChunkID id;
        int64 offset;
        int64 size;
    };

    // Keeps one reference to the stream (a null stream is allowed).
    explicit PresetFile(IBStream* stream);
    PresetFile(const PresetFile&) = delete;
    PresetFile& operator=(const PresetFile&) = delete;
    virtual ~PresetFile();

    static const char8* chunkId(ChunkType type);

    const FUID& getClassID() const { return classId; }
    void setClassID(const FUID& id) { classId = id; }
    int32 getEntryCount() const { return entryCount; }
    const Entry& at(int32 index) const { return entries[index]; }
    // The first entry of the type, or null.
    const Entry* getEntry(ChunkType type) const;

    // Reads the header and the chunk list. An entry that does not lie between
    // the header and the list inside the stream, or overlaps an accepted
    // one, is refused. True when at least one entry was accepted.
    bool readChunkList();
    bool writeHeader();
    bool writeChunkList();
    // False when a chunk of the type exists already.
    bool writeChunk(const void* data, int32 size, ChunkType type);
    bool beginChunk(Entry& entry, ChunkType type);
    bool endChunk(Entry& entry);

    // Each is true only when the whole value was transferred.
    bool readID(ChunkID id);
    bool writeID(const ChunkID id);
    bool readInt32(int32& value);
    bool writeInt32(int32 value);
    bool readInt64(int64& value);
    bool writeInt64(int64 value);
    // True when the stream reports that very position.
    bool seekTo(int64 position);

private:
    bool readEntry(Entry& entry);
    bool acceptable(const Entry& entry, int64 listOffset, int64 streamEnd) const;

    IBStream* stream;
    FUID classId;
    Entry entries[kMaxEntries] {};
    int32 entryCount = 0;
};

} // namespace Halvorn::Vst
