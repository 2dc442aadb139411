#pragma once

// TMemoryBlockPool: a memory resource that hands out blocks of one fixed
// size, carved from the chunks of a growing arena, and recycles released
// blocks through a free list. Memory returns to the system only when the
// pool is destroyed. No lock: the locking variant of the audio file layer
// takes its mutex around every call.

#include "foundation/memory/chunk_arena.h"

#include <cstddef>
#include <cstdint>
#include <memory_resource>

class TMemoryBlockPool : public std::pmr::memory_resource
{
public:
    static constexpr std::size_t kBlockSize = 120;
    static constexpr std::size_t kAlignment = 8;

    // With count > 0, room for count blocks is taken at once; otherwise
    // nothing is taken until the first allocation.
    explicit TMemoryBlockPool(int count);
    TMemoryBlockPool(const TMemoryBlockPool&) = delete;
    TMemoryBlockPool& operator=(const TMemoryBlockPool&) = delete;
    ~TMemoryBlockPool() override;

    // Blocks carved from all chunks so far.
    int64_t blockCount() const { return m_blockCount; }
    const TChunkArena& arena() const { return m_arena; }

protected:
    // A block of kBlockSize bytes; a request for more bytes or a stricter
    // alignment than a block offers throws std::bad_alloc.
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    // Puts the block on the free list; null is ignored.
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;

private:
    void carve(const TArenaChunk& chunk);

    char* m_next = nullptr; // first block of the current chunk not handed out
    char* m_end = nullptr;  // past the last whole block of the current chunk
    void* m_freeList = nullptr; // a released block's first word links to the next
    int64_t m_blockCount = 0;
    TChunkArena m_arena;
};
