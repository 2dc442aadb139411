#include "source/audio_files/buffers/file_buffer_record.h"

#include "foundation/file_buffers/file_buffer_pool.h"

void TFileBufferRecord::clearBuffer()
{
    block.release();
    staging.release();
    directData = nullptr;
    copiedData = nullptr;
    position = 0;
    length = 0;
    file = nullptr;
    fileIdentity = {nullptr, 0};
    sizedFor = nullptr;
    outside = nullptr;
    users = 0;
    pad = 0;
    completion = nullptr;
    backward = 0;
    atEnd = 0;
    pendingStart = -1;
    pendingLength = -1;
    pendingOffset = 0;
}

void EnsureBlock(TFileBufferRecord& record, int64_t n, const uint8_t* outside)
{
    const bool holdsOutside = record.outside != nullptr;
    if ((outside != nullptr) != holdsOutside) {
        record.block.release();
        record.outside = nullptr;
    }
    const bool holdsNothing = record.block.data() == nullptr;
    if (outside) {
        record.block = TAlignedBlockRef(const_cast<uint8_t*>(outside), int32_t(n));
    } else if (holdsNothing) {
        if (n >= 1) {
            TRetainPtr<TSharedBuffer> buffer;
            GlobalFileBufferPool().reserveBuffer(buffer, int32_t(n), true);
            record.block = TAlignedBlockRef(buffer);
        }
    } else if (n == 0) {
        record.block.release();
    } else if (n <= record.block.buffer()->size && record.block.buffer()->referenceCount() == 1) {
        record.block.rewind();
    } else {
        TRetainPtr<TSharedBuffer> buffer;
        GlobalFileBufferPool().reserveBuffer(buffer, int32_t(n), true);
        record.block = TAlignedBlockRef(buffer);
    }
    record.sizedFor = record.file;
    record.outside = outside;
}
