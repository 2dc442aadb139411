// The stores of the read cache as the disk file uses them.

#include "foundation/threads_files/file_read_cache.h"

#include "foundation/threads_files/file.h"
#include "foundation/threads_files/file_buffer_pool.h"
#include "tests/foundation/threads_files/disk_file_support.h"

#include <gtest/gtest.h>

namespace {

using disk_file_test::DiskFileTest;

TRetainPtr<TSharedBuffer> PoolBuffer(int32_t size)
{
    TRetainPtr<TSharedBuffer> buffer;
    GlobalFileBufferPool().reserveBuffer(buffer, size, true);
    return buffer;
}

TBufferCursor PoolView(int32_t size)
{
    TRetainPtr<TSharedBuffer> buffer = PoolBuffer(size);
    return TBufferCursor(buffer);
}

class FileReadCacheTest : public DiskFileTest
{
protected:
    void SetUp() override
    {
        DiskFileTest::SetUp();
        m_file.open(makeFile("take.bin", QByteArray(100, 'x')), TFile::Read | TFile::ReadAhead);
        ASSERT_NE(m_file.readCache(), nullptr);
    }
    TFileReadCache& cache() { return *m_file.readCache(); }

private:
    TFile m_file;
};

TEST_F(FileReadCacheTest, AContainedRangeMovesItsEntryToTheEndWithoutCountingAgain)
{
    TSeqCacheStore& store = cache().sequential();
    store.insert(PoolBuffer(32768), {0, 32767}, false);
    store.insert(PoolBuffer(32768), {32768, 65535}, false);
    EXPECT_EQ(store.totalBytes(), 65536);
    store.insert(PoolBuffer(32768), {100, 200}, false);
    EXPECT_EQ(store.totalBytes(), 65536);
    EXPECT_EQ(store.entryCount(), 2);
    TCacheStoreSnapshot<TSeqCacheStore> snapshot(store);
    ASSERT_EQ(snapshot.entries().size(), 2);
    EXPECT_EQ(snapshot.entries().back().first, 0); // used last, so last in the list
    EXPECT_TRUE(snapshot.contains({40000, 50000}));
    EXPECT_FALSE(snapshot.contains({32000, 33000})); // no single entry holds it
    EXPECT_EQ(snapshot.find({32000, 33000}).last, -1);
}

TEST_F(FileReadCacheTest, EveryTenthReadRequestTrimsTheSequentialStore)
{
    TSeqCacheStore& store = cache().sequential();
    EXPECT_EQ(store.limit(), 4194304);
    for (int i = 0; i < 5; ++i)
        store.insert(PoolBuffer(1048576), {i * 1048576, (i + 1) * 1048576 - 1}, false);
    EXPECT_TRUE(store.isTrimRequested());
    for (int i = 0; i < 9; ++i)
        cache().scheduleRead({0, 10});
    EXPECT_EQ(store.entryCount(), 5);
    cache().scheduleRead({0, 10}); // the tenth
    EXPECT_EQ(store.entryCount(), 4); // the oldest went
    EXPECT_EQ(store.totalBytes(), 4194304);
    EXPECT_FALSE(store.isTrimRequested());
}

TEST_F(FileReadCacheTest, ASnapshotThatWouldFreeEntriesGoesToTheGarbage)
{
    TSeqCacheStore& store = cache().sequential();
    store.insert(PoolBuffer(32768), {0, 99}, false);
    {
        TCacheStoreSnapshot<TSeqCacheStore> unchanged(store);
    }
    EXPECT_EQ(store.garbageCount(), 0);
    {
        TCacheStoreSnapshot<TSeqCacheStore> stale(store);
        for (int i = 0; i < 5; ++i)
            store.insert(PoolBuffer(1048576), {1000 + i * 1048576, 1000 + (i + 1) * 1048576 - 1}, false);
        cache().scheduleMaintenance(); // the trim drops the entry the snapshot still holds
    }
    EXPECT_EQ(store.garbageCount(), 1);
    cache().scheduleMaintenance();
    EXPECT_EQ(store.garbageCount(), 0);
}

TEST_F(FileReadCacheTest, TheSameDistributedRangeKeepsOneBlockButCountsBoth)
{
    TDistributedCacheStore& store = cache().distributed();
    store.insert(PoolView(32768), {0, 999}, 0, 1000);
    store.insert(PoolView(32768), {0, 999}, 1, 1000);
    EXPECT_EQ(store.entryCount(), 1);
    EXPECT_EQ(store.totalBytes(), 65536);
    TCacheStoreSnapshot<TDistributedCacheStore> snapshot(store);
    const TRetainPtr<TCachedBlock> block = snapshot.findBlock({10, 20}, false);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->flag, 1); // the newer block
}

struct TCoverageCase
{
    std::vector<TRange> entries;
    TRange asked;
    bool covered;
};

TEST_F(FileReadCacheTest, CoverageJoinsTheBlocksThatTouch)
{
    const TCoverageCase cases[] = {
        {{{0, 149}, {150, 400}}, {100, 299}, true},
        {{{0, 149}, {200, 400}}, {100, 299}, false},
        {{{0, 50}, {100, 120}, {40, 200}}, {10, 190}, true},
        {{{120, 130}, {0, 119}, {131, 300}}, {110, 140}, true},
        {{{0, 99}}, {100, 100}, false},
        {{}, {0, 0}, false},
    };
    for (const TCoverageCase& c : cases) {
        TFile file(at("take.bin"), TFile::Read | TFile::ReadAhead);
        TDistributedCacheStore& store = file.readCache()->distributed();
        for (const TRange& entry : c.entries) {
            TBufferCursor view = PoolView(int32_t(entry.last - entry.first + 1));
            for (int64_t p = entry.first; p <= entry.last; ++p)
                view.writePointer()[p - entry.first] = uint8_t(p);
            store.insert(std::move(view), entry, 0, 1000);
        }
        TCacheStoreSnapshot<TDistributedCacheStore> snapshot(store);
        EXPECT_EQ(snapshot.covers(c.asked), c.covered) << c.asked.first << "-" << c.asked.last;
        if (c.covered) {
            QByteArray bytes(int(c.asked.last - c.asked.first + 1), '\0');
            EXPECT_TRUE(snapshot.copyRange(c.asked, reinterpret_cast<uint8_t*>(bytes.data())));
            for (int i = 0; i < bytes.size(); ++i)
                ASSERT_EQ(uint8_t(bytes[i]), uint8_t(c.asked.first + i)) << i;
        }
    }
}

TEST(FileReadCacheText, RangesAndIdsForTheTraceLines)
{
    EXPECT_EQ(FormatRangeText({100, 199}), "from: 100 (size: 100)");
    EXPECT_EQ(FormatIdText(4294967297), "id:4294967297");
}

} // namespace
