#include "foundation/memory/chunk_arena.h"
#include "foundation/memory/default_memory_resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <new>

namespace {

// Hands out memory from the default resource and checks every return
// against what it gave.
class TCountingResource : public std::pmr::memory_resource
{
public:
    ~TCountingResource() override { EXPECT_TRUE(live.empty()) << live.size() << " chunks not given back"; }

    std::map<void*, std::size_t> live;
    int allocations = 0;
    int deallocations = 0;
    std::size_t lastRequest = 0;
    bool refuse = false;

protected:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        EXPECT_EQ(alignment, 8u);
        lastRequest = bytes;
        if (refuse)
            throw std::bad_alloc();
        void* p = DefaultMemoryResource()->allocate(bytes, alignment);
        live[p] = bytes;
        ++allocations;
        return p;
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override
    {
        EXPECT_EQ(alignment, 8u);
        const auto it = live.find(p);
        EXPECT_NE(it, live.end()) << "not ours or given back twice";
        if (it != live.end()) {
            EXPECT_EQ(it->second, bytes);
            live.erase(it);
        }
        ++deallocations;
        DefaultMemoryResource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

TEST(DefaultMemoryResourceTest, AlignsEveryRequestAndFreesIt)
{
    std::pmr::memory_resource* resource = DefaultMemoryResource();
    EXPECT_EQ(resource, DefaultMemoryResource());
    for (std::size_t alignment : {1, 2, 4, 8, 16, 32, 64, 128, 4096}) {
        for (std::size_t bytes : {0, 1, 7, 64, 1000, 100000}) {
            void* p = resource->allocate(bytes, alignment);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u) << alignment << " " << bytes;
            std::memset(p, 0xAB, bytes); // the whole block is usable (checked under the address sanitizer)
            resource->deallocate(p, bytes, alignment);
        }
    }
}

TEST(DefaultMemoryResourceTest, IsEqualOnlyToItself)
{
    TDefMemoryResource other;
    EXPECT_TRUE(DefaultMemoryResource()->is_equal(*DefaultMemoryResource()));
    EXPECT_FALSE(DefaultMemoryResource()->is_equal(other));
}

TEST(DefaultMemoryResourceTest, AnImpossibleRequestThrows)
{
    // Held in a variable so that the compiler does not warn about the constant.
    volatile std::size_t tooLarge = SIZE_MAX - 8;
    // Too large to add the alignment to: refused before malloc is asked.
    EXPECT_THROW(static_cast<void>(DefaultMemoryResource()->allocate(tooLarge, 64)), std::bad_alloc);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators abort on such a request instead of failing it.
    tooLarge = SIZE_MAX / 2;
    EXPECT_THROW(static_cast<void>(DefaultMemoryResource()->allocate(tooLarge, 8)), std::bad_alloc);
#endif
}

TEST(ChunkArenaTest, FirstChunkAndGrowthOfTheFibonacciMode)
{
    TCountingResource upstream;
    TChunkArena arena(0, TChunkArena::GrowFibonacci, &upstream);
    EXPECT_EQ(arena.nextSize(), 40u);
    const TArenaChunk chunk = arena.takeChunkFor(100, 8);
    ASSERT_EQ(upstream.live.size(), 1u);
    EXPECT_EQ(upstream.live.begin()->second, 140u); // 100 + 8 + 32
    EXPECT_EQ(chunk.size, 108u);
    EXPECT_EQ(static_cast<char*>(chunk.data), static_cast<char*>(upstream.live.begin()->first) + 32);
    EXPECT_EQ(arena.nextSize(), 192u); // 144, the next Fibonacci number, raised to a multiple of 64
    arena.releaseAll();
    EXPECT_TRUE(arena.isEmpty());
}

TEST(ChunkArenaTest, NextSizeAfterOneChunkPerMode)
{
    struct TCase
    {
        const char* name;
        uint64_t firstSize; // the next size starts 40 above it
        uint8_t growth;
        uint64_t chunk;
        uint64_t expectedNext;
    };
    const TCase cases[] = {
        {"double", 960, TChunkArena::GrowDouble, 1000, 2048},     // 2000 raised to a multiple of 64
        {"by half", 960, TChunkArena::GrowByHalf, 1000, 1536},    // 1500 raised
        {"fibonacci", 960, TChunkArena::GrowFibonacci, 1000, 1600}, // 1597 raised
        {"other keeps", 960, 0, 1000, 1024},                      // 1000 raised
        {"other, never below the chunk", 0, 0, 1000, 1024},
        {"other, at least 128", 0, 7, 40, 128},
        {"double, small", 0, TChunkArena::GrowDouble, 40, 128},   // 80, then 96, then 128
        {"other, a multiple of 64 stays", 216, 1, 256, 256},
    };
    for (const TCase& c : cases) {
        TCountingResource upstream;
        TChunkArena arena(c.firstSize, c.growth, &upstream);
        const TArenaChunk chunk = arena.takeChunk(c.chunk);
        EXPECT_EQ(chunk.size, c.chunk - 32) << c.name;
        EXPECT_EQ(arena.nextSize(), c.expectedNext) << c.name;
        arena.releaseAll();
    }
}

TEST(ChunkArenaTest, TakeChunkForUsesTheNextSizeWhenLarger)
{
    TCountingResource upstream;
    TChunkArena arena(4096, TChunkArena::GrowFibonacci, &upstream);
    arena.takeChunkFor(10, 8);
    EXPECT_EQ(upstream.live.begin()->second, 4136u);
    arena.releaseAll();
}

TEST(ChunkArenaTest, ReleaseAllKeepsTheOwnersChunk)
{
    TCountingResource upstream;
    TChunkArena arena(100, TChunkArena::GrowDouble, &upstream);
    arena.takeChunk(200);
    const TArenaChunk owners = arena.takeChunk(300);
    arena.takeChunk(400);
    void* ownersStart = static_cast<char*>(owners.data) - TChunkArena::kHeaderSize;
    arena.releaseAll(ownersStart);
    EXPECT_TRUE(arena.isEmpty());
    EXPECT_EQ(upstream.deallocations, 2);
    ASSERT_EQ(upstream.live.size(), 1u);
    EXPECT_EQ(upstream.live.begin()->first, ownersStart);
    // The kept chunk is the owner's to give back.
    upstream.deallocate(ownersStart, 300, 8);
}

TEST(ChunkArenaTest, ARefusedChunkLeavesTheArenaAsItWas)
{
    TCountingResource upstream;
    TChunkArena arena(100, TChunkArena::GrowDouble, &upstream);
    arena.takeChunk(200);
    const uint64_t next = arena.nextSize();
    upstream.refuse = true;
    EXPECT_THROW(arena.takeChunk(5000), std::bad_alloc);
    EXPECT_EQ(arena.nextSize(), next);
    upstream.refuse = false;
    arena.releaseAll();
    EXPECT_EQ(upstream.deallocations, 1);
}

TEST(ChunkArenaTest, AChunkTooSmallForItsHeaderIsEnlarged)
{
    TCountingResource upstream;
    TChunkArena arena(0, 0, &upstream);
    const TArenaChunk chunk = arena.takeChunk(4);
    EXPECT_EQ(chunk.size, 0u);
    EXPECT_EQ(upstream.live.begin()->second, 32u);
    arena.releaseAll();
}

TEST(ChunkArenaTest, HugeSizesSaturateInsteadOfWrapping)
{
    TCountingResource upstream;
    TChunkArena arena(UINT64_MAX, TChunkArena::GrowDouble, &upstream);
    EXPECT_EQ(arena.nextSize(), UINT64_MAX);
    upstream.refuse = true;
    EXPECT_THROW(arena.takeChunkFor(1, 8), std::bad_alloc);
    EXPECT_EQ(upstream.lastRequest, SIZE_MAX); // not a small size wrapped round
}

} // namespace
