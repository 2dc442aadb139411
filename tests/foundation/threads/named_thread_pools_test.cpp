#include "foundation/threads/named_thread_pools.h"

#include "foundation/threads/thread_context.h"
#include "foundation/threads/thread_pool.h"
#include "tests/foundation/tasks/test_tasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

TEST(NamedThreadPoolsTest, ThreePoolsSizedByThePhysicalCores)
{
    const int32_t cores = GetProcessorInfo().physicalCores;
    CreateNamedThreadPools();
    struct TCase
    {
        std::function<TThreadPool*()> pool;
        QByteArray name;
        int32_t threads;
    };
    const TCase cases[] = {
        {ConcurrentTasksThreadPool, "ConcurrentTasksThreadPool", cores},
        {BackgroundTasksThreadPool, "BackgroundTasksThreadPool", cores},
        {LongTasksThreadPool, "LongTasksThreadPool", std::max(cores - 2, 1)},
    };
    for (const TCase& c : cases) {
        TThreadPool* pool = c.pool();
        ASSERT_NE(pool, nullptr) << c.name.constData();
        EXPECT_EQ(pool->name(), c.name);
        EXPECT_EQ(pool->priority(), kNormalThreadPriority);
        EXPECT_EQ(pool->threadCount(), c.threads) << c.name.constData();

        // The workers' thread objects belong to the main thread.
        std::atomic<bool> ran{false};
        QString workerName;
        QThread* objectThread = nullptr;
        pool->execute(new TFunctionTask([&] {
                          workerName = QThread::currentThread()->objectName();
                          objectThread = QThread::currentThread()->thread();
                          ran = true;
                      }),
                      kNormalTaskPriority);
        while (!ran)
            QThread::msleep(1);
        EXPECT_TRUE(workerName.startsWith(QString::fromLatin1(c.name + "-#"))) << workerName.toStdString();
        EXPECT_EQ(objectThread, MainQThread());
    }

    // A second call keeps the pools.
    TThreadPool* concurrent = ConcurrentTasksThreadPool();
    CreateNamedThreadPools();
    EXPECT_EQ(ConcurrentTasksThreadPool(), concurrent);
    WakeConcurrentPool();

    DestroyNamedThreadPools();
    EXPECT_EQ(ConcurrentTasksThreadPool(), nullptr);
    EXPECT_EQ(BackgroundTasksThreadPool(), nullptr);
    EXPECT_EQ(LongTasksThreadPool(), nullptr);
    WakeConcurrentPool(); // without the pool: nothing
}

TEST(NamedThreadPoolsTest, RealTimePoolHasAtMostFourHookedWorkers)
{
    std::atomic<int> started{0};
    CreateRealTimeThreadPool([&](const TThread& thread, EThreadStage stage) {
        if (stage == EThreadStage::BodyStarting && thread.name().startsWith("RealTime-#"))
            ++started;
    });
    TThreadPool* pool = RealTimeThreadPool();
    ASSERT_NE(pool, nullptr);
    const int32_t expected = std::min(GetProcessorInfo().physicalCores, 4);
    EXPECT_EQ(pool->threadCount(), expected);
    WaitRealTimeThreadPoolStarted();
    EXPECT_EQ(started.load(), expected);

    CreateRealTimeThreadPool();
    EXPECT_EQ(RealTimeThreadPool(), pool);

    DestroyRealTimeThreadPool();
    EXPECT_EQ(RealTimeThreadPool(), nullptr);
    WaitRealTimeThreadPoolStarted(); // without the pool: returns at once
}

} // namespace
