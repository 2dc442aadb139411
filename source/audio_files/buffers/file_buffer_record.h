#pragma once

// One buffer of a multi-file buffer set, and the view of a slot on it.

#include "foundation/files/file_interface.h"
#include "foundation/streams/buffer_cursor.h"

#include <cstdint>

class IFile;
class TMultiFileBuffer;
struct TFileBufferRecord;

// A reference to one block of the file buffer pool or to outside memory.
using TAlignedBlockRef = TBufferCursor;

// Performs a pending read; false when it failed.
using TBufferCompletion = bool (*)(TMultiFileBuffer& owner, TFileBufferRecord& record);

struct TFileBufferRecord
{
    // The exposed bytes; null while a read is pending.
    uint8_t* data() const { return copiedData ? copiedData : directData; }
    bool holds(const TFileIdentity& file) const { return fileIdentity.first && fileIdentity == file; }
    bool readPending() const { return completion != nullptr; }
    // Releases both blocks and forgets the file and the window; keeps the
    // stamp, the write-mode flag and the staging position.
    void clearBuffer();

    TAlignedBlockRef block; // the memory the window is read into, or the writer fills
    uint8_t* directData = nullptr;
    uint8_t* copiedData = nullptr;
    int64_t position = 0; // file byte offset of the first exposed byte
    int64_t length = 0; // exposed bytes
    int32_t users = 0; // slot views that show this buffer
    TAlignedBlockRef staging; // writing: the 1 MiB block on its way to the disk
    int32_t stagingOffset = 0;
    int32_t stagingFill = 0;
    int64_t stagingFilePosition = 0; // file offset of the staging block's byte 0
    IFile* file = nullptr; // the file whose data the buffer holds
    TFileIdentity fileIdentity{nullptr, 0};
    const IFile* sizedFor = nullptr; // the file the block was last sized for
    const uint8_t* outside = nullptr; // the outside memory the block refers to
    int64_t pendingStart = -1; // the page-aligned window still to be read
    int64_t pendingLength = -1;
    int64_t pendingOffset = 0; // where the exposed bytes start inside the window
    int32_t stamp = -1; // the generation of the last use
    int32_t pad = 0; // the page size when the window's far edge is not frame-aligned
    TBufferCompletion completion = nullptr;
    uint8_t backward = 0;
    uint8_t writeMode = 0;
    uint8_t atEnd = 0; // the window reaches the end of the data, reading forward
};

struct TFileBufferView
{
    uint8_t* data = nullptr;
    uint8_t* dataEnd = nullptr;
    uint8_t* innerStart = nullptr; // data + one sample
    uint8_t* innerEnd = nullptr; // dataEnd - one sample
    int64_t start = 0; // the file position of data
    int32_t bufferIndex = -1; // -1: none
};

// Makes the record's block hold at least n bytes: of the file buffer pool,
// or of the outside memory when given.
void EnsureBlock(TFileBufferRecord& record, int64_t n, const uint8_t* outside);
