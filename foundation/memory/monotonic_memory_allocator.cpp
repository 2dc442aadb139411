#include "foundation/memory/monotonic_memory_allocator.h"

#include <algorithm>

namespace {

// Bytes from position to the next multiple of the alignment.
uint64_t PaddingFor(const char* position, uint64_t alignment)
{
    const auto address = reinterpret_cast<std::uintptr_t>(position);
    return (alignment - address % alignment) % alignment;
}

} // namespace

TMonotonicMemoryAllocator::TMonotonicMemoryAllocator(uint64_t firstBlockSize, uint8_t growthPolicy,
                                                     std::pmr::memory_resource* upstream)
    : m_blocks(firstBlockSize, growthPolicy, upstream)
{
}

TMonotonicMemoryAllocator::~TMonotonicMemoryAllocator()
{
    m_blocks.releaseAll(m_keptBlock);
    m_position = nullptr;
    m_bytesLeft = 0;
}

void* TMonotonicMemoryAllocator::do_allocate(std::size_t bytes, std::size_t alignment)
{
    const uint64_t request = std::max<uint64_t>(bytes, 1);
    const uint64_t align = std::max<uint64_t>(alignment, 1);
    if (m_position) {
        const uint64_t padding = PaddingFor(m_position, align);
        if (padding <= m_bytesLeft && request <= m_bytesLeft - padding) {
            char* result = m_position + padding;
            m_position = result + request;
            m_bytesLeft -= padding + request;
            return result;
        }
    }
    // The chain sizes the block for request + alignment, so the request
    // always fits; the rest of the old block is abandoned.
    const TArenaChunk block = m_blocks.takeChunkFor(request, align);
    char* start = static_cast<char*>(block.data);
    const uint64_t padding = PaddingFor(start, align);
    m_position = start + padding + request;
    m_bytesLeft = block.size - padding - request;
    return start + padding;
}

void TMonotonicMemoryAllocator::do_deallocate(void*, std::size_t, std::size_t)
{
}

bool TMonotonicMemoryAllocator::do_is_equal(const std::pmr::memory_resource& other) const noexcept
{
    return this == &other;
}
