#pragma once

// A plain heap record whose first field is an atomic reference count,
// followed by a length and the record's payload (for example the speakers of
// a speaker map). Records are immutable once shared and are held through
// TRetainPtr. The one empty record is shared by the whole process; its
// count starts at 2, so balanced use never frees it.

#include <atomic>
#include <cstddef>
#include <cstdint>

struct SharedRecord
{
    std::atomic<int32_t> refCount;
    int32_t length;

    void retain() noexcept { refCount.fetch_add(1); }
    // Drops one reference and frees the block when the count reaches 0.
    static void release(SharedRecord* record) noexcept;
    // The process-wide empty record (length 0); no reference is added.
    static SharedRecord* sharedNull() noexcept;

    // A new block with count 0, the given length and payloadBytes of
    // uninitialised payload after the header; at least 16 bytes in all.
    // Throws std::bad_alloc.
    static SharedRecord* create(int32_t length, std::size_t payloadBytes);

    unsigned char* payload() noexcept { return reinterpret_cast<unsigned char*>(this + 1); }
    const unsigned char* payload() const noexcept { return reinterpret_cast<const unsigned char*>(this + 1); }
};

static_assert(sizeof(SharedRecord) == 8, "the payload starts 8 bytes into the block");
