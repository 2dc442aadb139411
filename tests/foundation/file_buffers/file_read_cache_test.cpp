// The stores of the read cache as the disk file uses them.

#include "foundation/file_buffers/file_read_cache.h"

#include "foundation/logging/async_logger.h"
#include "foundation/logging/log_channel.h"
#include "foundation/logging/log_rules.h"
#include "foundation/containers/any.h"
#include "foundation/tasks/executor.h"
#include "foundation/files/file.h"
#include "foundation/file_buffers/file_buffer_pool.h"
#include "foundation/file_buffers/file_cache_pool_set.h"
#include "foundation/tasks/task.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"
#include "tests/foundation/files/disk_file_support.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace {

using disk_file_test::DiskFileTest;
using disk_file_test::PatternBytes;
using disk_file_test::TScopedInfoLogging;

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

TEST_F(FileReadCacheTest, MaintenanceRequestsDoNotCountAsReadRequests)
{
    TSeqCacheStore& store = cache().sequential();
    const auto overfill = [&](int64_t base) {
        for (int i = 0; i < 5; ++i)
            store.insert(PoolBuffer(1048576), {base + i * 1048576, base + (i + 1) * 1048576 - 1}, false);
    };
    overfill(0);
    for (int i = 0; i < 5; ++i)
        cache().scheduleRead({0, 10});
    cache().scheduleMaintenance(); // trims now, and is not the sixth request
    EXPECT_EQ(store.totalBytes(), 4194304);
    overfill(100000000);
    ASSERT_TRUE(store.isTrimRequested());
    for (int i = 0; i < 4; ++i)
        cache().scheduleRead({0, 10});
    EXPECT_TRUE(store.isTrimRequested()); // nine read requests so far
    cache().scheduleRead({0, 10});
    EXPECT_FALSE(store.isTrimRequested());
    EXPECT_EQ(store.totalBytes(), 4194304);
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

// The background read itself, run on the calling thread.
class AsyncReadTest : public DiskFileTest
{
protected:
    static constexpr int kFileSize = 100000;

    void SetUp() override
    {
        DiskFileTest::SetUp();
        m_bytes = PatternBytes(kFileSize);
        m_file.open(makeFile("async.bin", m_bytes), TFile::Read | TFile::ReadAhead | TFile::LogAccess);
        ASSERT_NE(m_file.readCache(), nullptr);
    }
    TSeqCacheStore& store() { return m_file.readCache()->sequential(); }

    QByteArray m_bytes;
    TFile m_file;
};

struct TAsyncReadCase
{
    TRange asked;
    TRange stored; // empty: nothing stored
    bool isShort;
};

TEST_F(AsyncReadTest, ReadsTheRangeIntoTheSequentialStore)
{
    const TAsyncReadCase cases[] = {
        {{0, 9999}, {0, 9999}, false},
        {{5000, 70535}, {5000, 70535}, false},
        {{95000, 104999}, {95000, 99999}, true}, // the file ends first
        {{100000, 100100}, {0, -1}, false}, // nothing beyond the end
        {{10, 5}, {0, -1}, false}, // malformed
    };
    for (const TAsyncReadCase& c : cases) {
        TFile file(at("async.bin"), TFile::Read | TFile::ReadAhead);
        TSeqCacheStore& sequential = file.readCache()->sequential();
        sequential.asyncRead(c.asked);
        TCacheStoreSnapshot<TSeqCacheStore> snapshot(sequential);
        if (c.stored.isEmpty()) {
            EXPECT_TRUE(snapshot.entries().isEmpty()) << c.asked.first;
            continue;
        }
        ASSERT_EQ(snapshot.entries().size(), 1) << c.asked.first;
        const TSeqCacheEntry& entry = snapshot.entries().front();
        EXPECT_EQ(entry.first, c.stored.first);
        EXPECT_EQ(entry.last, c.stored.last);
        EXPECT_EQ(entry.isShort, c.isShort ? 1 : 0);
        const int n = int(c.stored.last - c.stored.first + 1);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(entry.buffer->data), n), m_bytes.mid(int(c.stored.first), n));
        EXPECT_EQ(sequential.totalBytes(), entry.buffer->size); // the whole pool buffer counts
    }
}

TEST_F(AsyncReadTest, ARangeAlreadyHeldIsNotReadAgain)
{
    store().asyncRead({0, 32767});
    ASSERT_EQ(store().entryCount(), 1);
    const int64_t total = store().totalBytes();
    const int64_t position = m_file.position();
    TScopedInfoLogging logging(QStringLiteral("Log.FileSystem.info=true"));
    TLogCapture capture;
    store().asyncRead({100, 200});
    EXPECT_EQ(store().entryCount(), 1);
    EXPECT_EQ(store().totalBytes(), total);
    EXPECT_EQ(m_file.position(), position); // no seek, no read
    const std::vector<QString> lines = capture.texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].contains(QLatin1String("& asyncRead SHORTCUT from: 100 (size: 101)"))) << lines[0].toStdString();
}

TEST(FileCachePoolSet, BindsCachesToTheLeastUsedPoolUpToTheLimit)
{
    TFileCachePoolSet pools(4);
    EXPECT_EQ(pools.poolCount(), 1);
    std::vector<int32_t> taken;
    for (int i = 0; i < 6; ++i)
        taken.push_back(pools.acquire(true));
    // One pool per cache up to four, then the least used, the first on a tie.
    EXPECT_EQ(taken, (std::vector<int32_t>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(pools.poolCount(), 4);
    for (int32_t index : taken)
        pools.release(index);
    EXPECT_EQ(pools.acquire(true), 0); // all unused: pool 1 again
    EXPECT_EQ(pools.acquire(false), 1);
    EXPECT_EQ(pools.users(0), 1);
    EXPECT_EQ(pools.executor(4), nullptr);
    EXPECT_EQ(pools.executor(-1), nullptr);
}

TEST(FileCachePoolSet, NewPoolsAreMadeOnlyWhenAllowed)
{
    TFileCachePoolSet pools(0); // at least one
    EXPECT_EQ(pools.maxPools(), 1);
    EXPECT_EQ(pools.acquire(true), 0);
    EXPECT_EQ(pools.acquire(true), 0);
    TFileCachePoolSet more(3);
    EXPECT_EQ(more.acquire(false), 0);
    EXPECT_EQ(more.acquire(false), 0);
    EXPECT_EQ(more.poolCount(), 1);
}

// Records the name of the thread it runs on.
class TThreadNameTask : public ATask
{
public:
    void run() override
    {
        std::lock_guard lock(mutex);
        name = QThread::currentThread()->objectName();
    }
    ATask* done() override
    {
        finished.store(true);
        return nullptr;
    }

    std::mutex mutex;
    QString name;
    std::atomic<bool> finished{false};
};

bool WaitForCondition(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QThread::msleep(1);
    }
    return true;
}

TEST(FileCachePoolSet, PoolsAreNamedAfterTheirNumberWithOneUnnumberedThread)
{
    EXPECT_EQ(NumberedPoolName("fileCacheThreadPool", 0), "fileCacheThreadPool-#1");
    TFileCachePoolSet pools(2);
    pools.acquire(true);
    pools.acquire(true);
    for (int32_t index : {0, 1}) {
        TThreadNameTask task;
        pools.executor(index)->execute(&task, 1);
        ASSERT_TRUE(WaitForCondition([&] { return task.finished.load(); }));
        std::lock_guard lock(task.mutex);
        EXPECT_EQ(task.name, QStringLiteral("fileCacheThreadPool-#%1").arg(index + 1));
    }
}

// Caches on the process-wide pools, as in the running program.
class PrefetchTest : public DiskFileTest
{
protected:
    void SetUp() override
    {
        DiskFileTest::SetUp();
        ASSERT_EQ(FileCachePoolSet(), nullptr);
        CreateFileCachePools();
        m_bytes = PatternBytes(4 * kBlock + 100);
        m_path = makeFile("prefetch.bin", m_bytes);
    }
    void TearDown() override
    {
        DestroyFileCachePools();
        DiskFileTest::TearDown();
    }

    // A sequential read of one block at position through the cache.
    QByteArray readSequential(TFile& file, int64_t position)
    {
        TBufferCursor view;
        const auto provide = [&](int32_t size) -> TBufferCursor& {
            if (size > 0)
                view = PoolView(size);
            return view;
        };
        const int read = file.readAligned(position, provide, kBlock, true, false, 0, false,
                                          TFileReadContext{TFileReadContext::Sequential, 0});
        if (read != kBlock)
            return {};
        return QByteArray(reinterpret_cast<const char*>(view.data() + view.position()), kBlock);
    }

    static constexpr int kBlock = 32768;
    QByteArray m_bytes;
    QString m_path;
};

TEST_F(PrefetchTest, TheNextRangeIsReadInTheBackgroundAndServedFromMemory)
{
    TFile file(m_path, TFile::Read | TFile::ReadAhead);
    TFileReadCache& cache = *file.readCache();
    EXPECT_EQ(cache.poolIndex(), 0);
    EXPECT_EQ(FileCachePoolSet()->users(0), 1);

    EXPECT_EQ(readSequential(file, 0), m_bytes.left(kBlock));
    // The read queued the prefetch of the following block.
    ASSERT_TRUE(WaitForCondition([&] {
        TCacheStoreSnapshot<TSeqCacheStore> snapshot(cache.sequential());
        return snapshot.contains({kBlock, 2 * kBlock - 1});
    }));
    // Changed on disk after the prefetch: a hit still shows what was read.
    {
        QFile other(m_path);
        ASSERT_TRUE(other.open(QIODevice::ReadWrite));
        other.seek(kBlock);
        other.write(QByteArray(kBlock, 'z'));
    }
    EXPECT_EQ(readSequential(file, kBlock), m_bytes.mid(kBlock, kBlock));
    // The hit queued the block after it, read from the changed file.
    ASSERT_TRUE(WaitForCondition([&] {
        TCacheStoreSnapshot<TSeqCacheStore> snapshot(cache.sequential());
        return snapshot.contains({2 * kBlock, 3 * kBlock - 1});
    }));
    file.close();
    EXPECT_EQ(FileCachePoolSet()->users(0), 0);
}

TEST_F(PrefetchTest, EachCacheTakesAnUnusedPoolWhileTheCoresAllow)
{
    const int32_t maxPools = FileCachePoolSet()->maxPools();
    std::vector<std::unique_ptr<TFile>> files;
    for (int32_t i = 0; i < maxPools + 1; ++i)
        files.push_back(std::make_unique<TFile>(m_path, TFile::Read | TFile::ReadAhead));
    for (int32_t i = 0; i < maxPools; ++i)
        EXPECT_EQ(files[size_t(i)]->readCache()->poolIndex(), i);
    EXPECT_EQ(files.back()->readCache()->poolIndex(), 0);
    EXPECT_EQ(FileCachePoolSet()->users(0), 2);
    files.clear();
    for (int32_t i = 0; i < maxPools; ++i)
        EXPECT_EQ(FileCachePoolSet()->users(i), 0);
}

TEST_F(PrefetchTest, ClosingWhileHoldingTheFileDoesNotWaitForQueuedReads)
{
    TFile file(m_path, TFile::Read | TFile::ReadAhead);
    QRecursiveMutex* mutex = file.mutex();
    ASSERT_NE(mutex, nullptr);
    mutex->lock();
    for (int i = 0; i < 4; ++i)
        file.readCache()->scheduleRead({i * kBlock, (i + 1) * kBlock - 1});
    file.close(true); // waits for the queued reads, which must give up
    mutex->unlock();
    EXPECT_FALSE(file.isOpen());
}

// The last value written to the channel, or -1.
double LastValue(TFloatValueMonitoredChannel* channel)
{
    TAny value;
    int64_t time = 0;
    uint32_t tag = 0;
    double last = -1;
    while (channel->takeValue(value, time, tag))
        last = *value.get<double>();
    return last;
}

TEST(FileReadCacheStatistics, ChannelsExistOnlyForAnActiveLoggerAndCountTheCache)
{
    ExpectInFreshProcess([]() -> std::string {
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/stats.bin");
        if (!disk_file_test::WriteBytes(path, PatternBytes(100000)))
            return "cannot write the file";
        std::string failure;
        {
            TFile quiet(path, TFile::Read | TFile::ReadAhead);
            if (quiet.readCache()->statistics().readRequestsChannel)
                failure += "channels without a logger; ";
        }
        TAsyncLogger logger;
        SetAsyncLogger(&logger);
        ApplyLogRules(TLogRuleMap(), QByteArrayLiteral("Log.FileSystemRT.info=true"), true);
        RefreshLogChannelsEnabled();
        {
            TFile file(path, TFile::Read | TFile::ReadAhead);
            TFileCacheStatistics& statistics = file.readCache()->statistics();
            const std::pair<TFloatValueMonitoredChannel*, const char*> channels[] = {
                {statistics.sequentialHitsChannel.get(), "Cache Hits 1"},
                {statistics.distributedHitsChannel.get(), "Cache Hits 2"},
                {statistics.randomCountChannel.get(), "Rand Count"},
                {statistics.sequentialCountChannel.get(), "Seq Count"},
                {statistics.randomSizeChannel.get(), "Rand Size"},
                {statistics.sequentialSizeChannel.get(), "Seq Size"},
                {statistics.readRequestsChannel.get(), "Cache: Read Req"},
            };
            for (const auto& [channel, name] : channels) {
                if (!channel || channel->name() != name || !logger.hasChannel(channel))
                    failure += std::string("channel ") + name + "; ";
            }
            if (!failure.empty())
                return failure;
            TBufferCursor view;
            const auto provide = [&](int32_t size) -> TBufferCursor& {
                if (size > 0)
                    view = PoolView(size);
                return view;
            };
            const TFileReadContext sequential{TFileReadContext::Sequential, 0};
            file.readAligned(0, provide, 32768, true, false, 0, true, sequential);
            file.readAligned(100, provide, 1000, true, false, 0, true, sequential); // a hit
            file.readAligned(50000, provide, 1000, true, false, 0, true, TFileReadContext{TFileReadContext::Passive, 500});
            file.readAligned(50100, provide, 100, true, false, 0, true, TFileReadContext{TFileReadContext::Passive, 500});
            const std::pair<TFloatValueMonitoredChannel*, double> expected[] = {
                {statistics.readRequestsChannel.get(), 4},   {statistics.sequentialHitsChannel.get(), 1},
                {statistics.distributedHitsChannel.get(), 1}, {statistics.sequentialCountChannel.get(), 1},
                {statistics.sequentialSizeChannel.get(), 32768}, {statistics.randomCountChannel.get(), 1},
                {statistics.randomSizeChannel.get(), 32768},
            };
            for (const auto& [channel, value] : expected) {
                const double last = LastValue(channel);
                if (last != value)
                    failure += channel->name().toStdString() + " " + std::to_string(last) + "; ";
            }
        }
        ApplyLogRules(TLogRuleMap(), QByteArray(), true);
        SetAsyncLogger(nullptr);
        return failure;
    });
}

TEST(FileReadCacheText, RangesAndIdsForTheTraceLines)
{
    EXPECT_EQ(FormatRangeText({100, 199}), "from: 100 (size: 100)");
    EXPECT_EQ(FormatIdText(4294967297), "id:4294967297");
}

} // namespace
