#pragma once

// ABufferedFile: one file bound to a slot of a multi-file buffer set, with
// the geometry of its audio data (start, length, frame size) and the buffer
// and block sizes it is read and written with. TStandardBufferedFile serves
// a disk file through page-aligned windows and a 1 MiB staging block;
// TMemoryBufferedFile exposes a memory file as one buffer without copying.
//
// Used by one thread at a time, the thread of the owning buffer set.

#include "source/audio_files/buffers/file_buffer_record.h"
#include "foundation/files/file_interface.h"

#include <cstddef>
#include <cstdint>
#include <new>

class TFile;
class TMemoryFile;
class TMultiFileBuffer;
struct TFileCommit;

class ABufferedFile
{
public:
    // Throws TException for a frame size of 0 or less (damaged geometry).
    ABufferedFile(IFile& file, int64_t dataStart, int64_t length, int32_t channels, int32_t bytesPerSample,
                  int64_t bufferSize, int64_t blockSize, bool isWrite);
    virtual ~ABufferedFile();
    ABufferedFile(const ABufferedFile&) = delete;
    ABufferedFile& operator=(const ABufferedFile&) = delete;

    // fresh: the record is new to this file and gets its blocks.
    virtual void prepareWrite(int64_t position, TFileBufferRecord& record, bool fresh) = 0;
    // next: the nearest buffer above position holding this file, loaded, or null.
    virtual void prepareRead(int64_t position, TFileBufferRecord& record, bool forward, TFileBufferRecord* next) = 0;
    // upTo < 0 writes the whole buffer of the slot; a position writes up to
    // it and ends the file's use.
    virtual void writeOut(int64_t upTo) = 0;
    virtual void finishWrite(int64_t end, int64_t size, const TFileCommit& access, bool padToEven) = 0;
    virtual void alignWriteBlock() = 0;

    // The frame boundary at or below an offset counted from the data start,
    // and at or above it.
    int64_t frameFloor(int64_t offset) const;
    int64_t frameCeil(int64_t offset) const;

    IFile* file;
    TFileIdentity fileIdentity;
    int64_t blockSize; // one write buffer; in read mode rounded up to whole frames
    int64_t bufferSize; // one read window
    int64_t bytesPerSample;
    int64_t dataStart;
    int64_t dataLength;
    int64_t requestedLength;
    TMultiFileBuffer* owner = nullptr;
    uint32_t channels;
    int32_t frameSize;
    int32_t slot = 0;
    int32_t requestedBufferSize;
    uint8_t write;
};

class TStandardBufferedFile final : public ABufferedFile
{
public:
    static constexpr int32_t kStagingBlockSize = 0x100000;

    TStandardBufferedFile(TFile& file, int64_t dataStart, int64_t length, int32_t channels, int32_t bytesPerSample,
                          int64_t bufferSize, bool isWrite);

    // Objects come from the StandardFileMemoryPool and go back to it.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;

    void prepareWrite(int64_t position, TFileBufferRecord& record, bool fresh) override;
    void prepareRead(int64_t position, TFileBufferRecord& record, bool forward, TFileBufferRecord* next) override;
    void writeOut(int64_t upTo) override;
    void finishWrite(int64_t end, int64_t size, const TFileCommit& access, bool padToEven) override;
    void alignWriteBlock() override;

    TFile& diskFile() const;

    // The largest multiple of the page size below the buffer size, at least 4 pages.
    static int64_t blockSizeFor(int64_t bufferSize);

    int32_t stagingBlockSize = kStagingBlockSize;
};

class TMemoryBufferedFile final : public ABufferedFile
{
public:
    TMemoryBufferedFile(TMemoryFile& file, int64_t dataStart, int64_t length, int32_t channels,
                        int32_t bytesPerSample, int64_t bufferSize, bool isWrite);

    void prepareWrite(int64_t position, TFileBufferRecord& record, bool fresh) override;
    void prepareRead(int64_t position, TFileBufferRecord& record, bool forward, TFileBufferRecord* next) override;
    void writeOut(int64_t) override {}
    void finishWrite(int64_t, int64_t, const TFileCommit&, bool) override {}
    void alignWriteBlock() override {}
};

// The disk read and the memory "read" of a prepared record.
bool CompleteDiskRead(TMultiFileBuffer& owner, TFileBufferRecord& record);
bool CompleteMemoryRead(TMultiFileBuffer& owner, TFileBufferRecord& record);
