#include "foundation/threads/named_thread_pools.h"

#include "foundation/threads/thread_context.h"
#include "foundation/threads/thread_pool.h"

#include <algorithm>
#include <atomic>

namespace {

// Written on the main thread at start-up and shut-down; read on any thread.
std::atomic<TThreadPool*> concurrentPool{nullptr};
std::atomic<TThreadPool*> backgroundPool{nullptr};
std::atomic<TThreadPool*> longPool{nullptr};
std::atomic<TThreadPool*> realTimePool{nullptr};

struct TNamedPool
{
    const char* name;
    TThreadCount count;
    std::atomic<TThreadPool*>* pool;
};

const TNamedPool kNamedPools[] = {
    {"ConcurrentTasksThreadPool", {kAllCores, 0}, &concurrentPool},
    {"BackgroundTasksThreadPool", {kAllCores, 0}, &backgroundPool},
    {"LongTasksThreadPool", {kCoresMinusTwo, 0}, &longPool},
};

void DestroyPool(std::atomic<TThreadPool*>& pool)
{
    delete pool.exchange(nullptr);
}

} // namespace

void CreateNamedThreadPools()
{
    if (concurrentPool.load())
        return;
    for (const TNamedPool& named : kNamedPools) {
        auto* pool = new TThreadPool(MainQThread(), kNormalThreadPriority, named.name);
        named.pool->store(pool);
        pool->setupThreads(named.count, BAWaitAllThreadsStarted(true));
    }
}

void DestroyNamedThreadPools()
{
    for (const TNamedPool& named : kNamedPools)
        DestroyPool(*named.pool);
}

TThreadPool* ConcurrentTasksThreadPool()
{
    return concurrentPool.load(std::memory_order_acquire);
}

TThreadPool* BackgroundTasksThreadPool()
{
    return backgroundPool.load(std::memory_order_acquire);
}

TThreadPool* LongTasksThreadPool()
{
    return longPool.load(std::memory_order_acquire);
}

void WakeConcurrentPool()
{
    if (TThreadPool* pool = ConcurrentTasksThreadPool())
        pool->wakeIfWorkPending();
}

void CreateRealTimeThreadPool(TThreadStageHook startHook)
{
    if (realTimePool.load())
        return;
    auto* pool = new TThreadPool(MainQThread(), kNormalThreadPriority, "RealTime", std::move(startHook));
    realTimePool.store(pool);
    const int32_t workers = std::min(GetProcessorInfo().physicalCores, 4);
    pool->setupThreads(TThreadCount{workers, 0}, BAWaitAllThreadsStarted(false));
}

void WaitRealTimeThreadPoolStarted()
{
    if (TThreadPool* pool = RealTimeThreadPool())
        pool->waitAllStarted();
}

void DestroyRealTimeThreadPool()
{
    DestroyPool(realTimePool);
}

TThreadPool* RealTimeThreadPool()
{
    return realTimePool.load(std::memory_order_acquire);
}
