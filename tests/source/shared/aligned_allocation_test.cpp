#include "source/shared/aligned_allocation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(AllocateAligned, GivesWritableBlocksAtTheAlignment)
{
    const std::size_t alignments[] = {0, 1, 4, 8, 16, 32, 64, 4096};
    const std::size_t sizes[] = {0, 1, 7, 100, 65536};
    for (std::size_t alignment : alignments) {
        for (std::size_t size : sizes) {
            void* block = AllocateAligned(size, alignment);
            ASSERT_NE(block, nullptr);
            const std::size_t effective = alignment < 8 ? 8 : alignment;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % effective, 0u) << alignment << " " << size;
            std::memset(block, 0xAB, size); // the whole size is ours (checked under sanitizers)
            FreeAligned(block);
        }
    }
    FreeAligned(nullptr);
}

TEST(AllocateAligned, TheWordBelowHoldsTheMallocAddress)
{
    void* block = AllocateAligned(10, 64);
    ASSERT_NE(block, nullptr);
    void* base;
    std::memcpy(&base, static_cast<char*>(block) - 8, sizeof base);
    EXPECT_LE(static_cast<char*>(base) + 8, static_cast<char*>(block));
    EXPECT_LE(static_cast<char*>(block), static_cast<char*>(base) + 64);
    FreeAligned(block);
}

TEST(AllocateAligned, ImpossibleSizesGiveNull)
{
    EXPECT_EQ(AllocateAligned(SIZE_MAX, 64), nullptr);
    EXPECT_EQ(AllocateAligned(SIZE_MAX - 8, 16), nullptr);
}

} // namespace
