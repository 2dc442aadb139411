#include "foundation/memory/monotonic_memory_allocator.h"
#include "foundation/memory/default_memory_resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory_resource>
#include <new>
#include <set>
#include <vector>

namespace {

// Hands out blocks from the default resource and remembers which are out;
// can be told to refuse.
class TTrackingResource final : public std::pmr::memory_resource
{
public:
    std::map<void*, std::size_t> live;
    int allocations = 0;
    bool refuse = false;

protected:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        if (refuse)
            throw std::bad_alloc();
        void* block = DefaultMemoryResource()->allocate(bytes, alignment);
        live[block] = bytes;
        ++allocations;
        return block;
    }
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override
    {
        EXPECT_EQ(live.count(block), 1u);
        EXPECT_EQ(live[block], bytes);
        live.erase(block);
        DefaultMemoryResource()->deallocate(block, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

TEST(MonotonicMemoryAllocator, ZeroByteRequestsAreDistinctAndTakeOneByte)
{
    TTrackingResource upstream;
    TMonotonicMemoryAllocator allocator(256, TChunkArena::GrowFibonacci, &upstream);
    void* first = allocator.allocate(0, 1);
    const uint64_t left = allocator.bytesLeft();
    void* second = allocator.allocate(0, 1);
    EXPECT_NE(first, second);
    EXPECT_EQ(Address(second), Address(first) + 1);
    EXPECT_EQ(allocator.bytesLeft(), left - 1);
    EXPECT_EQ(upstream.allocations, 1);
}

TEST(MonotonicMemoryAllocator, AlignedRequestStaysInTheSameBlockWhenItFits)
{
    TTrackingResource upstream;
    TMonotonicMemoryAllocator allocator(1024, TChunkArena::GrowFibonacci, &upstream);
    auto* byte = static_cast<char*>(allocator.allocate(1, 1));
    void* aligned = allocator.allocate(16, 64);
    EXPECT_EQ(Address(aligned) % 64, 0u);
    EXPECT_GT(Address(aligned), Address(byte));
    EXPECT_LT(Address(aligned) - Address(byte), 65u);
    EXPECT_EQ(upstream.allocations, 1);
}

TEST(MonotonicMemoryAllocator, ConsecutiveRequestsBumpThePointer)
{
    TMonotonicMemoryAllocator allocator(96 * 100 / 21, TChunkArena::GrowFibonacci);
    std::set<uintptr_t> seen;
    uintptr_t previous = 0;
    for (int i = 0; i < 20; ++i) {
        void* node = allocator.allocate(56, 8);
        ASSERT_EQ(Address(node) % 8, 0u);
        if (previous != 0 && i < 5) {
            EXPECT_EQ(Address(node), previous + 56);
        }
        previous = Address(node);
        EXPECT_TRUE(seen.insert(Address(node)).second);
    }
}

TEST(MonotonicMemoryAllocator, LargeRequestGetsABlockBigEnoughForIt)
{
    TTrackingResource upstream;
    TMonotonicMemoryAllocator allocator(64, TChunkArena::GrowFibonacci, &upstream);
    (void)allocator.allocate(8, 8);
    const uint64_t big = allocator.blocks().nextSize() * 10;
    auto* block = static_cast<unsigned char*>(allocator.allocate(big, 128));
    EXPECT_EQ(Address(block) % 128, 0u);
    std::fill(block, block + big, 0xAB); // the whole request is ours
    EXPECT_EQ(upstream.allocations, 2);
    EXPECT_GE(allocator.blocks().nextSize(), big);
}

TEST(MonotonicMemoryAllocator, DestructionReturnsEveryBlock)
{
    TTrackingResource upstream;
    {
        TMonotonicMemoryAllocator allocator(100, TChunkArena::GrowFibonacci, &upstream);
        void* node = nullptr;
        for (int i = 0; i < 5000; ++i)
            node = allocator.allocate(80, 8);
        EXPECT_GT(upstream.allocations, 3);
        // Fibonacci growth keeps the number of blocks logarithmic.
        EXPECT_LT(upstream.allocations, 30);
        allocator.deallocate(node, 80, 8); // gives nothing back
        EXPECT_EQ(upstream.live.size(), size_t(upstream.allocations));
    }
    EXPECT_TRUE(upstream.live.empty());
}

TEST(MonotonicMemoryAllocator, UpstreamFailureThrowsAndLeavesTheStateAlone)
{
    TTrackingResource upstream;
    TMonotonicMemoryAllocator allocator(64, TChunkArena::GrowFibonacci, &upstream);
    void* first = allocator.allocate(16, 8);
    const uint64_t left = allocator.bytesLeft();
    upstream.refuse = true;
    EXPECT_THROW((void)allocator.allocate(10000, 8), std::bad_alloc);
    EXPECT_EQ(allocator.bytesLeft(), left);
    upstream.refuse = false;
    void* next = allocator.allocate(8, 8);
    EXPECT_EQ(Address(next), Address(first) + 16);
}

TEST(MonotonicMemoryAllocator, EqualOnlyToItself)
{
    TMonotonicMemoryAllocator a(64, 3);
    TMonotonicMemoryAllocator b(64, 3);
    EXPECT_TRUE(a.is_equal(a));
    EXPECT_FALSE(a.is_equal(b));
}

TEST(MonotonicMemoryAllocator, ServesStandardContainers)
{
    TMonotonicMemoryAllocator allocator(96 * 1000 / 21, TChunkArena::GrowFibonacci);
    std::pmr::map<int, int> map(&allocator);
    for (int i = 0; i < 1000; ++i)
        map[i] = i * 2;
    EXPECT_EQ(map.size(), 1000u);
    EXPECT_EQ(map[500], 1000);
}

} // namespace
