#include "foundation/memory/chunk_arena.h"

#include "foundation/memory/default_memory_resource.h"
#include "foundation/memory/growth_steps.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

constexpr uint64_t kChunkAlignment = 8;
// Header plus the alignment of 8, added to the first size.
constexpr uint64_t kFirstSizeExtra = 40;
// The next size is at least this, then a multiple of kSizeStep (so at least 128).
constexpr uint64_t kSmallestNextSize = 96;
constexpr uint64_t kSizeStep = 64;
constexpr uint64_t kLargestSize = std::numeric_limits<uint64_t>::max() / 2;

uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

} // namespace

TChunkArena::TChunkArena(uint64_t firstSize, uint8_t growth, std::pmr::memory_resource* upstream)
    : m_upstream(upstream ? upstream : DefaultMemoryResource())
    , m_nextSize(SaturatingAdd(firstSize, kFirstSizeExtra))
    , m_growth(growth)
{
}

TArenaChunk TChunkArena::takeChunkFor(uint64_t size, uint64_t alignment)
{
    const uint64_t needed = SaturatingAdd(SaturatingAdd(size, alignment), kHeaderSize);
    return takeChunk(std::max(needed, m_nextSize));
}

TArenaChunk TChunkArena::takeChunk(uint64_t chunkSize)
{
    // A chunk always has room for its header.
    chunkSize = std::max(chunkSize, kHeaderSize);
    if (chunkSize > std::numeric_limits<std::size_t>::max())
        throw std::bad_alloc();
    void* start = m_upstream->allocate(std::size_t(chunkSize), kChunkAlignment);
    auto* header = static_cast<TChunkHeader*>(start);
    *header = TChunkHeader{m_head, start, chunkSize, kChunkAlignment};
    m_head = header;
    grow(chunkSize);
    return {static_cast<char*>(start) + kHeaderSize, chunkSize - kHeaderSize};
}

void TChunkArena::grow(uint64_t takenSize)
{
    switch (m_growth) {
    case GrowByHalf:
        m_nextSize = SaturatingAdd(m_nextSize, m_nextSize / 2);
        break;
    case GrowFibonacci:
        m_nextSize = NextFibonacci(takenSize);
        break;
    case GrowDouble:
        m_nextSize = SaturatingAdd(m_nextSize, m_nextSize);
        break;
    default:
        break;
    }
    // Kept far from the top of the range so that the rounding cannot wrap;
    // no upstream hands out that much anyway.
    m_nextSize = std::min(std::max({m_nextSize, takenSize, kSmallestNextSize}), kLargestSize);
    if (m_nextSize % kSizeStep != 0)
        m_nextSize += kSizeStep - m_nextSize % kSizeStep;
}

void TChunkArena::releaseAll(const void* kept)
{
    while (TChunkHeader* chunk = m_head) {
        m_head = chunk->next;
        if (chunk->start != kept)
            m_upstream->deallocate(chunk->start, std::size_t(chunk->size), std::size_t(chunk->alignment));
    }
}
