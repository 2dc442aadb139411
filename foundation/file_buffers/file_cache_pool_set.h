#pragma once

// The thread pools on which every read cache of the process runs its
// background reads and maintenance: "fileCacheThreadPool-#1", "-#2", ...,
// one worker each, at most one pool per physical core. A cache is bound to
// one pool for its whole life; a new pool is made only when every existing
// one already serves a cache.

#include "source/shared/flex_vector.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>

#include <cstdint>

class AExecutor;
class TThreadPool;

// The base name followed by "-#" and index + 1.
QByteArray NumberedPoolName(const QByteArray& baseName, int32_t index);

class TFileCachePoolSet
{
public:
    // Makes pool 1 at once; maxPools below 1 counts as 1.
    explicit TFileCachePoolSet(int32_t maxPools);
    // Stops every pool (each finishes its queued tasks first).
    ~TFileCachePoolSet();
    TFileCachePoolSet(const TFileCachePoolSet&) = delete;
    TFileCachePoolSet& operator=(const TFileCachePoolSet&) = delete;

    // Binds a cache: an unused pool, else (allowNew, room left) a new pool,
    // else the least used one (the first on a tie). Returns its index.
    int32_t acquire(bool allowNew);
    void release(int32_t index);

    // The executor side of pool index, or null for an index out of range.
    AExecutor* executor(int32_t index);
    int32_t poolCount();
    int32_t users(int32_t index);
    int32_t maxPools() const noexcept { return m_maxPools; }

private:
    void addPool(); // under m_mutex

    TFlexVector<TThreadPool*> m_pools; // owned; pool k at index k - 1
    TFlexVector<int32_t> m_users; // caches bound to each pool, by index
    QMutex m_mutex;
    const int32_t m_maxPools;
};

// Start-up and shut-down of the process-wide set, on the main thread: right
// after the default executor and before the named pools, destroyed last.
// Creating twice keeps the first. The set has one pool per physical core at
// most.
void CreateFileCachePools();
void DestroyFileCachePools();
// Null before CreateFileCachePools and after DestroyFileCachePools.
TFileCachePoolSet* FileCachePoolSet();

// The names under which the application's start-up sequence calls them.
inline void StartFileCachePool() { CreateFileCachePools(); }
inline void StopFileCachePool() { DestroyFileCachePools(); }
