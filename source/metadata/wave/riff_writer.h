#pragma once

// TRiffWriter: builds a RIFF header in memory and writes it to a new file in
// one go once it is complete, so that a failure leaves no half-written file:
// a writer destroyed without commit() deletes its file. Positions are
// offsets in the memory stream, which starts at file offset 0.

#include "source/metadata/wave/riff_reader.h"
#include "foundation/files/file.h"
#include "foundation/streams/memory_stream.h"

#include <QtCore/QString>

#include <cstdint>

class TRiffWriter
{
public:
    // Marks a chunk whose size may still change.
    static constexpr uint32_t kOpenChunk = 1;

    // Creates the file, replacing an existing one; throws TException.
    explicit TRiffWriter(const QString& path);
    ~TRiffWriter();
    TRiffWriter(const TRiffWriter&) = delete;
    TRiffWriter& operator=(const TRiffWriter&) = delete;

    // count, or -1 when the memory stream cannot grow. Writing beyond what
    // was written first fills the gap with zeros.
    int64_t write(const void* bytes, int64_t count);
    // To offset, or by offset; the new position.
    int64_t seek(int64_t offset, bool relative);
    int64_t position() const { return m_position; }
    // Writes the header of the chunk (12 bytes with the list type for
    // "RIFF"; form makes the id "RIFF") and marks it open. 0, or 262 when the
    // header could not be written (the position is then back where it was).
    int createChunk(TChunkInfo& chunk, bool form);
    // Closes an open chunk: a pad byte after odd data, its size field set to
    // what was written; then seeks past it. 0, or 1 for a negative position.
    int ascend(TChunkInfo& chunk);
    // Writes everything written so far to the file. A failing disk write
    // deletes the file and throws.
    void commit();

private:
    TFile m_file;
    TOutputMemoryStream m_stream{16384, 1};
    int64_t m_position = 0;
    int64_t m_highest = 0;
    bool m_committed = false;
};
