#pragma once

// TMonotonicMemoryAllocator: a memory resource that hands out memory by
// moving a pointer forward through large blocks and frees everything at once
// when it is destroyed. For containers that build many small nodes and drop
// them together: callers expecting more than 21 items give a first block size
// of 96 x items / 21 and the Fibonacci growth (3).
// One thread at a time: the thread that made it.

#include "foundation/memory/chunk_arena.h"

#include <cstddef>
#include <cstdint>
#include <memory_resource>

class TMonotonicMemoryAllocator : public std::pmr::memory_resource
{
public:
    // No block is taken before the first allocation. Blocks come from
    // upstream, the process's default resource when null.
    TMonotonicMemoryAllocator(uint64_t firstBlockSize, uint8_t growthPolicy,
                              std::pmr::memory_resource* upstream = nullptr);
    TMonotonicMemoryAllocator(const TMonotonicMemoryAllocator&) = delete;
    TMonotonicMemoryAllocator& operator=(const TMonotonicMemoryAllocator&) = delete;
    // Gives every block back, newest first.
    ~TMonotonicMemoryAllocator() override;

    uint64_t bytesLeft() const { return m_bytesLeft; }
    const TMemoryBlockChain& blocks() const { return m_blocks; }

protected:
    // Never null: a failing upstream throws std::bad_alloc and leaves the
    // allocator as it was. A request of 0 bytes takes 1 byte, so every
    // result is distinct. The alignment is a power of two.
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    // Memory comes back only when the allocator is destroyed.
    void do_deallocate(void* pointer, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;

private:
    char* m_position = nullptr; // into the newest block; null before the first
    uint64_t m_bytesLeft = 0;
    TMemoryBlockChain m_blocks;
    const void* m_keptBlock = nullptr; // a block not to give back; none here
};
