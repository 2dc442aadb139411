#include "foundation/memory/memory_block_pool.h"

#include <new>

namespace {

constexpr uint64_t kEmptyPoolFirstSize = 4096;

} // namespace

TMemoryBlockPool::TMemoryBlockPool(int count)
    : m_arena(count > 0 ? uint64_t(count) * kBlockSize : kEmptyPoolFirstSize, TChunkArena::GrowFibonacci)
{
    if (count > 0)
        carve(m_arena.takeChunkFor(uint64_t(count) * kBlockSize, kAlignment));
}

TMemoryBlockPool::~TMemoryBlockPool()
{
    m_arena.releaseAll();
    m_next = nullptr;
    m_end = nullptr;
    m_blockCount = 0;
}

void TMemoryBlockPool::carve(const TArenaChunk& chunk)
{
    const auto start = reinterpret_cast<std::uintptr_t>(chunk.data);
    const std::uintptr_t aligned = (start + kAlignment - 1) & ~std::uintptr_t(kAlignment - 1);
    const uint64_t room = chunk.size > aligned - start ? chunk.size - (aligned - start) : 0;
    const uint64_t blocks = room / kBlockSize;
    m_next = reinterpret_cast<char*>(aligned);
    m_end = m_next + blocks * kBlockSize;
    m_blockCount += int64_t(blocks);
}

void* TMemoryBlockPool::do_allocate(std::size_t bytes, std::size_t alignment)
{
    // Every block is kBlockSize bytes: a larger request would be written
    // past its block.
    if (bytes > kBlockSize || alignment > kAlignment)
        throw std::bad_alloc();
    if (m_freeList) {
        void* block = m_freeList;
        m_freeList = *static_cast<void**>(block);
        return block;
    }
    // The arena's growth gives every later chunk room for many blocks; the
    // loop only guards against a chunk that holds none.
    while (m_next == m_end)
        carve(m_arena.takeChunk(m_arena.nextSize()));
    void* block = m_next;
    m_next += kBlockSize;
    return block;
}

void TMemoryBlockPool::do_deallocate(void* block, std::size_t, std::size_t)
{
    if (!block)
        return;
    *static_cast<void**>(block) = m_freeList;
    m_freeList = block;
}

bool TMemoryBlockPool::do_is_equal(const std::pmr::memory_resource& other) const noexcept
{
    return this == &other;
}
