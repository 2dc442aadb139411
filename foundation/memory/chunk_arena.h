#pragma once

// TChunkArena: a list of large chunks taken from an upstream memory resource
// with a growing chunk size, all given back at once. The memory block pool
// and the monotonic allocator carve their memory from one. Every chunk
// starts with a 32-byte header (previous chunk, own address, size,
// alignment 8); the usable part follows it. No lock: owners that share an
// arena between threads serialise their calls.

#include <cstddef>
#include <cstdint>
#include <memory_resource>

// A usable part of a chunk.
struct TArenaChunk
{
    void* data = nullptr;
    uint64_t size = 0;
};

class TChunkArena
{
public:
    static constexpr uint64_t kHeaderSize = 32;

    // Growth modes: how the next chunk size follows from a chunk of size s.
    enum EGrowth : uint8_t {
        GrowByHalf = 2,      // nextSize + nextSize / 2
        GrowFibonacci = 3,   // the smallest Fibonacci number above s
        GrowDouble = 4,      // nextSize x 2
    };

    // The next size starts at firstSize + 40: room for the header and an
    // alignment of 8. Any other growth value keeps the size. Chunks come from
    // upstream, the default memory resource when null.
    TChunkArena(uint64_t firstSize, uint8_t growth, std::pmr::memory_resource* upstream = nullptr);
    TChunkArena(const TChunkArena&) = delete;
    TChunkArena& operator=(const TChunkArena&) = delete;
    // Gives nothing back: the owner calls releaseAll, which knows which chunk
    // the owner supplied itself.
    ~TChunkArena() = default;

    // A chunk of the larger of size + alignment + 32 and the next size.
    TArenaChunk takeChunkFor(uint64_t size, uint64_t alignment);
    // A chunk of chunkSize bytes (at least the header); throws std::bad_alloc
    // and leaves the arena as it was when upstream has nothing.
    TArenaChunk takeChunk(uint64_t chunkSize);
    // Gives every chunk back to upstream, newest first, except the one that
    // starts at kept (a buffer the owner supplied); forgets them all.
    void releaseAll(const void* kept = nullptr);

    uint64_t nextSize() const { return m_nextSize; }
    uint8_t growth() const { return m_growth; }
    std::pmr::memory_resource* upstream() const { return m_upstream; }
    bool isEmpty() const { return m_head == nullptr; }

private:
    struct TChunkHeader
    {
        TChunkHeader* next; // the chunk taken before this one
        void* start;
        uint64_t size;
        uint64_t alignment;
    };
    static_assert(sizeof(TChunkHeader) == kHeaderSize);

    void grow(uint64_t takenSize);

    TChunkHeader* m_head = nullptr;
    std::pmr::memory_resource* m_upstream;
    uint64_t m_nextSize;
    uint8_t m_growth;
};

// The block list under the monotonic allocator is the same structure.
using TMemoryBlockChain = TChunkArena;
