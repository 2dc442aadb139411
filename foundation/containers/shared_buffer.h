#pragma once

// TSharedBuffer: a reference-counted, copy-on-write block of bytes, the unit
// of the file buffer pool. A holder (TRetainPtr) that has no buffer of its
// own refers to the process-wide empty buffer rather than to null. Counts are
// atomic; the bytes themselves belong to whoever holds the only reference.
// Memory that a buffer takes itself is 64-byte aligned for vector copies.

#include "source/shared/retain_ptr.h"

#include <atomic>
#include <cstdint>

class TSharedBuffer;

// Makes and takes back the buffers of a pool (the copy-on-write buffer pool
// interface: allocateBuffer is its reuse-or-allocate, recycleBuffer its release).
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
        , allocation(data)
        , capacity(size)
        , allocator(allocator)
    {
    }
    TSharedBuffer(const TSharedBuffer&) = delete;
    TSharedBuffer& operator=(const TSharedBuffer&) = delete;
    // Does not free the bytes: release() hands them to the allocator or frees them.
    ~TSharedBuffer() = default;

    // A buffer of size bytes (uninitialised) without allocator; none for a
    // size of 0 or less. Raises "Out of memory" when the system refuses.
    static TRetainPtr<TSharedBuffer> create(int32_t size);

    // The process-wide empty buffer; its count starts at 2, so it is never freed.
    static TRetainPtr<TSharedBuffer> sharedEmpty();

    // Moves source's reference into target (releasing target's old buffer);
    // source then refers to the shared empty buffer.
    static void take(TRetainPtr<TSharedBuffer>& target, TRetainPtr<TSharedBuffer>& source);

    // Copy on write: when the buffer is shared, holder gets a private copy of
    // the same size and tag (from the allocator when there is one).
    static void detach(TRetainPtr<TSharedBuffer>& holder);
    // detach, then the bytes.
    static uint8_t* writableData(TRetainPtr<TSharedBuffer>& holder);
    // Makes holder's buffer private, sets its length to size (resizeMemory)
    // and gives it to pool, which gets it back when its last reference goes.
    static uint8_t* allocate(TRetainPtr<TSharedBuffer>& holder, int32_t size, ASharedBufferAllocator* pool,
                             bool zeroFill);
    // When holder has the only reference: takes the buffer out (holder then
    // refers to the shared empty buffer) and returns it with a count of 0.
    // Otherwise null, and holder is left alone.
    static TSharedBuffer* take(TRetainPtr<TSharedBuffer>& holder);
    // Frees the memory and the record of a buffer nobody refers to.
    static void destroy(TSharedBuffer* buffer) noexcept;

    // Length n: nothing when it is the length, only the length when it fits
    // the capacity, else new memory of n bytes (the old bytes are not kept),
    // zeroed on request. Raises "Out of memory" when the system refuses.
    // Returns data.
    uint8_t* resizeMemory(int32_t n, bool zeroFill);

    void retain() const noexcept { refCount.fetch_add(1, std::memory_order_relaxed); }
    static void release(TSharedBuffer* buffer) noexcept;
    int32_t referenceCount() const noexcept { return refCount.load(std::memory_order_acquire); }

    uint8_t* data; // first: the buffer cursor reads it as the address of the bytes
    int32_t size; // usable bytes
    void* allocation; // what free() gets; null without memory
    int32_t capacity; // bytes the allocation holds from data on
    int64_t tag = -1; // the owner's mark, copied with the bytes
    mutable std::atomic<int32_t> refCount{0};
    ASharedBufferAllocator* allocator;
};

// The buffer that buffered files over external memory refer to; the audio
// file layer may put its own in place. Taking it adds a reference.
TRetainPtr<TSharedBuffer> DefaultFileBuffer();
void SetDefaultFileBufferOverride(TRetainPtr<TSharedBuffer> buffer);
