#include "foundation/memory/memory_block_pool.h"
#include "foundation/files/memory_file.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <vector>

namespace {

TEST(MemoryFileTest, SizeNameAndIdentity)
{
    for (int size : {0, 1, 4096, -5}) {
        TMemoryFile file(size);
        const int expected = std::max(size, 0);
        EXPECT_EQ(file.size(), expected);
        EXPECT_EQ(file.bytes.size(), expected);
        EXPECT_EQ(file.bytes.count('\0'), expected); // zero-filled
        EXPECT_TRUE(QRegularExpression("^MemoryFile [0-9A-F]{8,}$").match(file.name()).hasMatch()) << file.name().toStdString();
        EXPECT_EQ(file.identity().first, &file);
    }
    TMemoryFile block(16);
    const QString expectedName =
        "MemoryFile " + QString::number(reinterpret_cast<quintptr>(block.bytes.constData()), 16).toUpper();
    EXPECT_EQ(block.name(), expectedName);
}

TEST(MemoryFileTest, TwoFilesHaveDifferentIdentities)
{
    TMemoryFile a(8), b(8);
    EXPECT_NE(a.identity(), b.identity());
    EXPECT_NE(a.identity().second, b.identity().second);
    EXPECT_EQ(a.identity(), a.identity());
    const IFile& asFile = a;
    EXPECT_EQ(asFile.size(), 8);
}

TEST(MemoryBlockPoolTest, APoolWithoutCountTakesMemoryOnFirstUse)
{
    TMemoryBlockPool pool(0);
    EXPECT_TRUE(pool.arena().isEmpty());
    EXPECT_EQ(pool.blockCount(), 0);
    void* block = pool.allocate(100, 8);
    EXPECT_FALSE(pool.arena().isEmpty());
    // The first chunk (4096 + 40 bytes) holds more than 4096 bytes of blocks.
    EXPECT_EQ(pool.blockCount(), (4136 - 32) / 120);
    EXPECT_GT(pool.blockCount() * 120, 4096 - 120);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
    pool.deallocate(block, 100, 8);
}

TEST(MemoryBlockPoolTest, ACountPreparesThatManyBlocks)
{
    for (int count : {1, 10, 1000}) {
        TMemoryBlockPool pool(count);
        EXPECT_GE(pool.blockCount(), count);
        std::set<void*> blocks;
        for (int i = 0; i < count; ++i)
            blocks.insert(pool.allocate(120, 8));
        EXPECT_EQ(int(blocks.size()), count);
        const int64_t carved = pool.blockCount();
        EXPECT_LE(carved - count, 1) << "the first chunk holds count blocks, give or take the alignment";
        for (void* block : blocks)
            pool.deallocate(block, 120, 8);
    }
}

// Reaches the release operation directly, to hand it a null block.
class TOpenPool : public TMemoryBlockPool
{
public:
    using TMemoryBlockPool::TMemoryBlockPool;
    using TMemoryBlockPool::do_deallocate;
};

TEST(MemoryBlockPoolTest, ReleasedBlocksComeBackInReverseOrderFirst)
{
    TOpenPool pool(4);
    void* a = pool.allocate(120, 8);
    void* b = pool.allocate(120, 8);
    void* c = pool.allocate(120, 8);
    pool.deallocate(a, 120, 8);
    pool.deallocate(c, 120, 8);
    pool.do_deallocate(nullptr, 120, 8); // ignored
    EXPECT_EQ(pool.allocate(120, 8), c);
    EXPECT_EQ(pool.allocate(120, 8), a);
    void* fresh = pool.allocate(120, 8);
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
    EXPECT_NE(fresh, c);
}

TEST(MemoryBlockPoolTest, BlocksDoNotOverlapAcrossChunks)
{
    TMemoryBlockPool pool(3);
    std::vector<char*> blocks;
    for (int i = 0; i < 500; ++i) {
        auto* block = static_cast<char*>(pool.allocate(120, 8));
        std::memset(block, i & 0xFF, 120);
        blocks.push_back(block);
    }
    for (int i = 0; i < 500; ++i) {
        const auto expected = char(i & 0xFF);
        ASSERT_TRUE(std::all_of(blocks[i], blocks[i] + 120, [expected](char b) { return b == expected; })) << i;
    }
    std::sort(blocks.begin(), blocks.end());
    for (std::size_t i = 1; i < blocks.size(); ++i)
        ASSERT_GE(blocks[i] - blocks[i - 1], 120);
    EXPECT_GE(pool.blockCount(), 500);
}

TEST(MemoryBlockPoolTest, RequestsABlockCannotHoldAreRefused)
{
    TMemoryBlockPool pool(2);
    EXPECT_THROW(static_cast<void>(pool.allocate(121, 8)), std::bad_alloc);
    EXPECT_THROW(static_cast<void>(pool.allocate(64, 16)), std::bad_alloc);
    void* block = pool.allocate(1, 1);
    EXPECT_NE(block, nullptr);
    pool.deallocate(block, 1, 1);
}

TEST(MemoryBlockPoolTest, EqualOnlyToItself)
{
    TMemoryBlockPool a(0), b(0);
    EXPECT_TRUE(a.is_equal(a));
    EXPECT_FALSE(a.is_equal(b));
}

} // namespace
