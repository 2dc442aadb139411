#pragma once

// TMultiFileBuffer: a fixed set of page-aligned buffers serving up to six
// file slots at once (one slot per channel of an iteration, or one slot for
// an interleaved file). A caller asks for the byte at a file position in a
// slot; the set answers from a loaded buffer or reuses the least recently
// used one, reads a page-aligned window into it and exposes the
// frame-aligned part. Writing fills one buffer per file that goes to the
// disk through a 1 MiB staging block.
//
// One thread at a time; no lock. Disk failures pass through getBuffer,
// writeOut and finishFile as the file's TException.

#include "source/audio_files/buffers/buffered_file.h"
#include "source/audio_files/buffers/file_buffer_record.h"
#include "source/audio_files/file_read_setup.h"

#include <QtCore/QLoggingCategory>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TFile;
class TMemoryFile;
struct TFileCommit;

Q_DECLARE_LOGGING_CATEGORY(LogMultiFileBuffer)

class TMultiFileBuffer
{
public:
    static constexpr int kSlotCount = 6;

    // Write mode: one buffer per channel; read mode: at least two per channel.
    TMultiFileBuffer(int32_t writeFlag, int32_t channels, int32_t bufferCount, uint64_t readOptions);
    virtual ~TMultiFileBuffer();
    TMultiFileBuffer(const TMultiFileBuffer&) = delete;
    TMultiFileBuffer& operator=(const TMultiFileBuffer&) = delete;

    // Binds a slot (0 to 5) to a disk or memory file; nothing when the slot
    // already has that file with the same geometry.
    void setFile(int slot, TFile& file, int64_t dataStart, int64_t length, int32_t channels, int32_t bytesPerSample,
                 int32_t bufferSize, bool isWrite);
    void setMemoryFile(int slot, TMemoryFile& file, int64_t dataStart, int64_t length, int32_t channels,
                       int32_t bytesPerSample, bool isWrite);
    // Installs a buffered file the caller made; the old one is destroyed.
    void resetCurrentFile(int slot, std::unique_ptr<ABufferedFile> file);

    // The byte at a file position in the slot's buffer, which the slot's
    // view then describes; forward is false for reading backward. Null when
    // the slot has no file, a pending read failed or is still pending, or the
    // position lies outside the file's data.
    uint8_t* getBuffer(int64_t position, int slot, bool forward);
    void useBuffer(int bufferIndex, int slot);
    // Forgets every buffer and view of the file.
    void stopUsingFile(const TFileIdentity& file);
    // Forgets everything and deletes the slot files.
    void reset();

    const TFileBufferView& view(int slot) const { return m_views[size_t(slot)]; }
    void setViewStart(int slot, int64_t start) { m_views[size_t(slot)].start = start; }
    TFileBufferRecord& record(int index) { return m_records[size_t(index)]; }
    ABufferedFile* slotFile(int slot) const { return m_slotFiles[size_t(slot)].get(); }
    int32_t total() const { return m_total; }
    int32_t usedCount() const { return m_usedCount; }
    int32_t buffersPerFileLimit() const { return m_buffersPerFileLimit; }
    int32_t channels() const { return m_channels; }
    bool writeMode() const { return m_writeMode != 0; }
    // Buffer indexes, most recently used first.
    const std::vector<int32_t>& order() const { return m_order; }

    // Raised by the block readers once per block, so that buffers untouched
    // during the current and the previous block can be recycled first.
    int32_t generation = -1;
    uint64_t readOptions; // passed to every disk read
    int32_t diskWriteCount = 0; // staging blocks written
    uint8_t readNow = 1; // 0 leaves prepared reads pending

private:
    void moveToFront(size_t orderIndex);
    int32_t chooseRecord(const ABufferedFile& file, int32_t fileBuffers, bool& holdsFile);
    void emptyView(TFileBufferView& view);

    std::vector<TFileBufferRecord> m_records;
    std::vector<int32_t> m_order;
    int32_t m_usedCount = 0;
    int32_t m_total;
    std::array<std::unique_ptr<ABufferedFile>, kSlotCount> m_slotFiles;
    std::array<TFileBufferView, kSlotCount> m_views;
    int32_t m_channels;
    int32_t m_buffersPerFileLimit;
    int32_t m_writeFlag;
    uint8_t m_writeMode;
};

// The read-mode set of audio readers: bufferCount 0 gives channels x 3
// buffers when the purpose asks for triple buffers, else channels x 1 (then
// at least two per channel).
class TAudioFileReadBuffer : public TMultiFileBuffer
{
public:
    TAudioFileReadBuffer(int32_t channels, const TFileReadSpec& spec, int32_t bufferCount, bool readNow);
};

// The write-mode set of audio writers: one buffer per channel.
class TAudioFileWriteBuffer : public TMultiFileBuffer
{
public:
    explicit TAudioFileWriteBuffer(int32_t channels);

    // Finishes the file of slot 0: writes up to end, sets the final size
    // (negative: only flushes) with the access record, and forgets the file
    // when stopUsing is set.
    void finishFile(int64_t end, int64_t size, const TFileCommit& access, bool stopUsing, bool padToEven);
};
