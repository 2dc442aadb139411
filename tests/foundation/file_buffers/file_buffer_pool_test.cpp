#include "foundation/file_buffers/file_buffer_pool.h"

#include "foundation/logging/async_logger.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_channel.h"
#include "foundation/logging/log_rules.h"
#include "foundation/containers/any.h"
#include "foundation/system/exception.h"
#include "tests/support/fresh_process.h"
#include "tests/support/log_capture.h"
#include "tests/foundation/files/disk_file_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Buffer = TRetainPtr<TSharedBuffer>;

Buffer Take(TFileBufferPool& pool, int32_t size)
{
    Buffer buffer;
    pool.reserveBuffer(buffer, size, true);
    return buffer;
}

TEST(FileBufferPool, ClassIndexOnlyForExactClassSizes)
{
    const std::pair<int32_t, int> cases[] = {{32768, 0},  {65536, 1},  {262144, 2}, {1048576, 3}, {4194304, 4},
                                             {0, -1},     {-1, -1},    {32767, -1}, {32769, -1},  {1000000, -1},
                                             {4194305, -1}};
    for (const auto& [size, index] : cases)
        EXPECT_EQ(FileBufferClassIndex(size), index) << size;
}

TEST(FileBufferPool, RequestsAreServedByTheFirstClassThatHoldsThem)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 32768},       {-5, 32768},      {1, 32768},         {32768, 32768},     {32769, 65536},
        {65536, 65536},   {65537, 262144},  {262144, 262144},   {262145, 1048576},  {1048576, 1048576},
        {1048577, 4194304}, {4194304, 4194304}, {4194305, 4194305}, {5000000, 5000000},
    };
    TFileBufferPool pool;
    for (const auto& [request, length] : cases) {
        const Buffer buffer = Take(pool, request);
        EXPECT_EQ(buffer->size, length) << request;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->data) % 64, 0u) << request;
        EXPECT_EQ(buffer->allocator, &pool) << request;
        EXPECT_EQ(buffer->referenceCount(), 1) << request;
    }
}

TEST(FileBufferPool, ReleasedClassBuffersComeBackLastInFirstOut)
{
    TFileBufferPool pool;
    Buffer a = Take(pool, 65536);
    Buffer b = Take(pool, 65536);
    TSharedBuffer* first = a.get();
    TSharedBuffer* second = b.get();
    a.reset();
    b.reset();
    EXPECT_EQ(pool.freeCount(1), 2);
    // Any request of the class gets the most recently released buffer.
    EXPECT_EQ(Take(pool, 40000).get(), second);
    const Buffer again = Take(pool, 40000);
    EXPECT_EQ(again.get(), second); // the previous holder went, so it was back on the list
    const Buffer other = Take(pool, 65536);
    EXPECT_EQ(other.get(), first);
    EXPECT_EQ(pool.freeCount(1), 0);
}

TEST(FileBufferPool, BuffersOfNoClassGoBackToTheSystem)
{
    TFileBufferPool pool;
    TLogCapture capture;
    disk_file_test::TScopedInfoLogging info(QStringLiteral("Log.Memory.info=true"));
    Take(pool, 4194305).reset();
    Buffer shortened = Take(pool, 65536);
    shortened->resizeMemory(1000, false); // fits its capacity: only the length changes
    shortened.reset();
    for (int i = 0; i < kFileBufferClassCount; ++i)
        EXPECT_EQ(pool.freeCount(i), 0) << i;
    std::vector<QString> lines;
    for (const TCapturedMessage& message : capture.take()) {
        if (message.category == "Log.Memory")
            lines.push_back(message.text);
    }
    EXPECT_EQ(lines, (std::vector<QString>{QStringLiteral("Releasing SYSTEM Memory 4194305"),
                                           QStringLiteral("Releasing SYSTEM Memory 1000")}));
}

TEST(FileBufferPool, WarmUpFillsTheSixtyFourKilobyteClassAndResetsTheStatistics)
{
    TFileBufferPool pool;
    pool.warmUp();
    EXPECT_EQ(pool.freeCount(1), 1000);
    for (int i = 0; i < kFileBufferClassCount; ++i) {
        EXPECT_EQ(pool.inUse(i), 0) << i;
        EXPECT_EQ(pool.peakInUse(i), 0) << i;
    }
    EXPECT_EQ(pool.bytesInUse(), 0);
    EXPECT_EQ(pool.peakBytes(), 0);
}

TEST(FileBufferPool, CopyOfAPoolBufferComesFromThePoolAndGoesBack)
{
    TFileBufferPool pool;
    Buffer a = Take(pool, 65536);
    std::memset(a->data, 7, 65536);
    a->tag = 42;
    Buffer b = a;
    TSharedBuffer::detach(b);
    ASSERT_NE(b.get(), a.get());
    EXPECT_EQ(b->allocator, &pool);
    EXPECT_EQ(b->size, 65536);
    EXPECT_EQ(b->tag, 42);
    EXPECT_EQ(b->data[65535], 7);
    a.reset();
    b.reset();
    EXPECT_EQ(pool.freeCount(1), 2);
}

TEST(FileBufferPool, StatisticsCountNewBuffersAlwaysAndReuseOnlyWhenSwitchedOn)
{
    TFileBufferPool pool;
    Buffer a = Take(pool, 32768);
    Buffer b = Take(pool, 262144);
    EXPECT_EQ(pool.inUse(0), 1);
    EXPECT_EQ(pool.inUse(2), 1);
    EXPECT_EQ(pool.bytesInUse(), 32768 + 262144);
    a.reset();
    b.reset();
    // Off: release and reuse leave the counters alone.
    EXPECT_EQ(pool.inUse(0), 1);
    EXPECT_EQ(pool.bytesInUse(), 32768 + 262144);
    a = Take(pool, 100);
    EXPECT_EQ(pool.inUse(0), 1);

    pool.resetStatistics();
    pool.setStatisticsOn(true);
    a.reset();
    EXPECT_EQ(pool.inUse(0), -1);
    a = Take(pool, 100);
    b = Take(pool, 100);
    EXPECT_EQ(pool.inUse(0), 1);
    EXPECT_EQ(pool.peakInUse(0), 1);
    EXPECT_EQ(pool.bytesInUse(), 32768);
    EXPECT_EQ(pool.peakBytes(), 32768);
}

TEST(FileBufferPool, PurgeFreesEveryPooledBufferAndShutDownFreesLaterReleases)
{
    TFileBufferPool pool;
    {
        std::vector<Buffer> held;
        for (const int32_t size : kFileBufferClassSizes)
            held.push_back(Take(pool, size));
    }
    Buffer kept = Take(pool, 65536);
    for (int i = 0; i < kFileBufferClassCount; ++i)
        EXPECT_EQ(pool.freeCount(i), i == 1 ? 0 : 1) << i;
    pool.purge();
    for (int i = 0; i < kFileBufferClassCount; ++i)
        EXPECT_EQ(pool.freeCount(i), 0) << i;
    EXPECT_EQ(pool.bytesInUse(), 0);
    // After a purge the pool takes buffers back as before ...
    Take(pool, 32768).reset();
    EXPECT_EQ(pool.freeCount(0), 1);
    // ... but once shut down it frees them.
    pool.shutDown();
    kept.reset();
    EXPECT_EQ(pool.freeCount(1), 0);
}

TEST(FileBufferPool, ManyThreadsTakeAndReleaseAtOnce)
{
    TFileBufferPool pool;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 2000; ++i) {
                Buffer buffer;
                pool.reserveBuffer(buffer, kFileBufferClassSizes[size_t((i + t) % 3)], true);
                buffer->data[0] = uint8_t(i);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Never more buffers than were held at once.
    EXPECT_LE(pool.freeCount(0) + pool.freeCount(1) + pool.freeCount(2), 12);
}

TEST(FileBufferPool, SystemAllocationWarnsOnlyTheFirstTime)
{
    ExpectInFreshProcess([]() -> std::string {
        TFileBufferPool pool;
        TLogCapture capture;
        Take(pool, 4194305).reset();
        Take(pool, 8000000).reset();
        std::string failure;
        int warnings = 0;
        for (const TCapturedMessage& message : capture.take()) {
            if (message.category != "Log.Unexpected")
                continue;
            ++warnings;
            if (message.text != QStringLiteral("reuseOrAlloc (212) Allocating from SYSTEM 4194305"))
                failure += message.text.toStdString();
        }
        if (warnings != 1)
            failure += " warnings: " + std::to_string(warnings);
        return failure;
    });
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(FileBufferPool, FailedAllocationGivesAnEmptyBufferOrRaisesOutOfMemory)
{
    ExpectInFreshProcess([]() -> std::string {
        // Little address space left: a large system allocation must fail.
        const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return "cannot limit the address space";
        TFileBufferPool pool;
        Buffer quiet;
        pool.reserveBuffer(quiet, 1500000000, false);
        std::string failure;
        if (quiet->size != 0 || quiet.get() != TSharedBuffer::sharedEmpty().get())
            failure += "no empty buffer; ";
        try {
            Buffer loud;
            pool.reserveBuffer(loud, 1500000000, true);
            failure += "nothing raised";
        } catch (const TException& exception) {
            if (exception.message != QStringLiteral("Out of memory") || exception.code != 0)
                failure += exception.message.toStdString();
        }
        return failure;
    });
}
#endif

TEST(FileBufferPool, ChannelsAreMadeOnceForTheLoggerAndFollowTheRules)
{
    ExpectInFreshProcess([]() -> std::string {
        TAsyncLogger logger;
        SetAsyncLogger(&logger); // sets up the global pool's channels
        TFileBufferPool& pool = GlobalFileBufferPool();
        std::string failure;
        const char* names[] = {"File Buffer   32 kB", "File Buffer   64 kB", "File Buffer  256 kB",
                               "File Buffer 1000 kB", "File Buffer 4000 kB"};
        for (int i = 0; i < kFileBufferClassCount; ++i) {
            TFloatValueMonitoredChannel* channel = pool.classChannel(i);
            if (!channel || channel->name() != names[i] || !logger.hasChannel(channel))
                failure += std::string("class channel ") + names[i] + "; ";
        }
        if (!pool.totalChannel() || pool.totalChannel()->name() != "File Buffer Tot Size"
            || !logger.hasChannel(pool.totalChannel()))
            failure += "total channel; ";
        TFloatValueMonitoredChannel* first = pool.classChannel(0);
        pool.setupLogChannels();
        if (pool.classChannel(0) != first || logger.channelCount() != 6)
            failure += "made twice; ";

        ApplyLogRules(TLogRuleMap(), QByteArrayLiteral("Log.FileSystemRT"), true);
        RefreshLogChannelsEnabled(); // what a rule update does after the rules
        if (!pool.statisticsOn())
            failure += "statistics not on; ";
        Buffer a = Take(pool, 32768);
        Buffer b = Take(pool, 32768);
        TAny value;
        int64_t time = 0;
        uint32_t tag = 0;
        double last = -1;
        while (pool.classChannel(0)->takeValue(value, time, tag))
            last = *value.get<double>();
        if (last != 2)
            failure += "class count " + std::to_string(last) + "; ";
        last = -1;
        while (pool.totalChannel()->takeValue(value, time, tag))
            last = *value.get<double>();
        if (last != 65536)
            failure += "total " + std::to_string(last) + "; ";
        ApplyLogRules(TLogRuleMap(), QByteArray(), true);
        if (pool.statisticsOn())
            failure += "statistics still on; ";
        SetAsyncLogger(nullptr);
        return failure;
    });
}

} // namespace
