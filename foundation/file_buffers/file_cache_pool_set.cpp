#include "foundation/file_buffers/file_cache_pool_set.h"

#include "foundation/threads/processor_info.h"
#include "foundation/threads/thread_context.h"
#include "foundation/threads/thread_pool.h"

#include <algorithm>
#include <atomic>

namespace {

// Written on the main thread at start-up and shut-down; read on any thread.
std::atomic<TFileCachePoolSet*> g_poolSet{nullptr};

const QByteArray kPoolBaseName = QByteArrayLiteral("fileCacheThreadPool");

} // namespace

QByteArray NumberedPoolName(const QByteArray& baseName, int32_t index)
{
    return baseName + "-#" + QByteArray::number(index + 1);
}

TFileCachePoolSet::TFileCachePoolSet(int32_t maxPools)
    : m_maxPools(std::max(maxPools, 1))
{
    QMutexLocker lock(&m_mutex);
    addPool();
}

TFileCachePoolSet::~TFileCachePoolSet()
{
    for (TThreadPool* pool : m_pools)
        delete pool;
}

void TFileCachePoolSet::addPool()
{
    const int32_t index = int32_t(m_pools.size());
    auto* pool = new TThreadPool(MainQThread(), kNormalThreadPriority, NumberedPoolName(kPoolBaseName, index));
    // The one worker carries the pool's name as it is, without a number.
    pool->setNumberThreadNames(false);
    m_pools.emplaceBack(pool);
    m_users.emplaceBack(0);
    pool->setupThreads(TThreadCount{1, 0}, BAWaitAllThreadsStarted(true));
}

int32_t TFileCachePoolSet::acquire(bool allowNew)
{
    QMutexLocker lock(&m_mutex);
    int32_t taken = 0;
    for (int32_t i = 1; i < int32_t(m_users.size()); ++i) {
        if (m_users[i] < m_users[taken])
            taken = i;
    }
    if (m_users[taken] != 0 && allowNew && int32_t(m_pools.size()) < m_maxPools) {
        addPool();
        taken = int32_t(m_pools.size()) - 1;
    }
    ++m_users[taken];
    return taken;
}

void TFileCachePoolSet::release(int32_t index)
{
    QMutexLocker lock(&m_mutex);
    if (index >= 0 && index < int32_t(m_users.size()) && m_users[index] > 0)
        --m_users[index];
}

AExecutor* TFileCachePoolSet::executor(int32_t index)
{
    QMutexLocker lock(&m_mutex);
    if (index < 0 || index >= int32_t(m_pools.size()))
        return nullptr;
    return m_pools[index];
}

int32_t TFileCachePoolSet::poolCount()
{
    QMutexLocker lock(&m_mutex);
    return int32_t(m_pools.size());
}

int32_t TFileCachePoolSet::users(int32_t index)
{
    QMutexLocker lock(&m_mutex);
    return index >= 0 && index < int32_t(m_users.size()) ? m_users[index] : 0;
}

void CreateFileCachePools()
{
    if (g_poolSet.load())
        return;
    g_poolSet.store(new TFileCachePoolSet(GetProcessorInfo().physicalCores));
}

void DestroyFileCachePools()
{
    delete g_poolSet.exchange(nullptr);
}

TFileCachePoolSet* FileCachePoolSet()
{
    return g_poolSet.load(std::memory_order_acquire);
}
