#pragma once

// TSharedBuffer: a reference-counted block of bytes, the unit of the file
// buffer pool. A holder (TRetainPtr) that has no buffer of its own refers to
// the process-wide empty buffer rather than to null. Counts are atomic; the
// bytes themselves belong to whoever holds the only reference.

#include "source/shared/retain_ptr.h"

#include <atomic>
#include <cstdint>

class TSharedBuffer;

// Makes and takes back the buffers of a pool.
class ASharedBufferAllocator
{
public:
    // A buffer of at least size bytes with one reference; throws on failure.
    virtual TSharedBuffer* allocateBuffer(int32_t size) = 0;
    // The last reference of a buffer that this allocator made went.
    virtual void recycleBuffer(TSharedBuffer* buffer) noexcept = 0;

protected:
    ~ASharedBufferAllocator() = default;
};

class TSharedBuffer
{
public:
    // Takes over bytes that the allocator (or, without one, free()) releases.
    TSharedBuffer(uint8_t* data, int32_t size, ASharedBufferAllocator* allocator) noexcept
        : data(data)
        , size(size)
        , allocator(allocator)
    {
    }
    TSharedBuffer(const TSharedBuffer&) = delete;
    TSharedBuffer& operator=(const TSharedBuffer&) = delete;
    // Does not free the bytes: release() hands them to the allocator or frees them.
    ~TSharedBuffer() = default;

    // A plain heap buffer of size bytes (uninitialised); throws std::bad_alloc.
    static TRetainPtr<TSharedBuffer> create(int32_t size);

    // The process-wide empty buffer; its count starts at 2, so it is never freed.
    static TRetainPtr<TSharedBuffer> sharedEmpty();

    // Moves source's reference into target (releasing target's old buffer);
    // source then refers to the shared empty buffer.
    static void take(TRetainPtr<TSharedBuffer>& target, TRetainPtr<TSharedBuffer>& source);

    // Copy on write: when the buffer is shared, holder gets a private copy of
    // the same size (from the allocator when there is one).
    static void detach(TRetainPtr<TSharedBuffer>& holder);

    void retain() const noexcept { refCount.fetch_add(1, std::memory_order_relaxed); }
    static void release(TSharedBuffer* buffer) noexcept;
    int32_t referenceCount() const noexcept { return refCount.load(std::memory_order_acquire); }

    uint8_t* data;
    int32_t size;
    mutable std::atomic<int32_t> refCount{0};
    ASharedBufferAllocator* allocator;
};

// The buffer that buffered files over external memory refer to; the audio
// file layer may put its own in place. Taking it adds a reference.
TRetainPtr<TSharedBuffer> DefaultFileBuffer();
void SetDefaultFileBufferOverride(TRetainPtr<TSharedBuffer> buffer);
