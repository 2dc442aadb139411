#pragma once

// TRiffReader: a small walker of RIFF chunks in the manner of the classic
// descend and ascend calls, with 64-bit positions and sizes so that RF64
// files beyond 4 GiB can be walked. The reader keeps its own position and
// states it with every read; small reads go through a 32 KiB read-ahead
// block. One thread at a time.

#include "foundation/files/file.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

// The chunk being visited.
struct TChunkInfo
{
    uint32_t id = 0; // ChunkId of the four bytes as read
    uint64_t size = 0; // the size field; for "data" of an RF64 file the size from "ds64"
    uint32_t listType = 0; // "WAVE", "INFO" ... after the header of "RIFF", "RF64" and "LIST"; else 0
    uint64_t dataOffset = 0; // the first byte after the 8-byte header
    uint32_t flags = 0; // the writer marks a chunk whose size may still change

    uint64_t end() const { return dataOffset + size; }
};

class TRiffReader
{
public:
    static constexpr int64_t kReadAheadSize = 32768;

    // Opens the file for reading at position 0; throws TException.
    void open(const QString& path);
    // To offset, or by offset; the new position. Not checked.
    int64_t seek(int64_t offset, bool relative);
    // Up to count bytes at the position; advances by the bytes read and
    // returns them (fewer at the end of the file, 0 before the start).
    int64_t read(void* buffer, int64_t count);
    // 0 a header was read; 1 fewer than 8 header bytes could be read; -1 the
    // position has reached the end of the parent and nothing was read.
    int descend(TChunkInfo& chunk, const TChunkInfo* parent);
    // Seeks past the chunk and its pad byte; true (an error) when that
    // position is negative.
    bool ascend(const TChunkInfo& chunk);

    int64_t position() const { return m_position; }
    int64_t fileLength() const { return m_length; }

private:
    bool loadBlock(int64_t position);

    TFile m_file;
    int64_t m_position = 0;
    int64_t m_length = 0;
    QByteArray m_block;
    int64_t m_blockStart = -1;
    int64_t m_blockLength = 0;
};
