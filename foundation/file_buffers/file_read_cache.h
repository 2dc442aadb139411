#pragma once

// TFileReadCache: the byte ranges of one disk file (opened with ReadAhead)
// that were read or prefetched, in two stores. The sequential store holds
// whole buffers of sequential and prefetch reads, least recently used first,
// trimmed to a limit; the distributed store holds the blocks of the other
// reads, sorted by position, until the cache goes.
//
// Readers never wait for a store's mutex while they use entries and never
// free memory: they take a snapshot (a shared copy of the entry list), and
// a snapshot that would free entries when it is released goes to the
// store's garbage instead, which maintenance frees.
//
// Lock order: the file's mutex before a store's mutex, never the reverse.

#include "foundation/file_buffers/cached_block.h"
#include "foundation/containers/range.h"
#include "foundation/tasks/reusable_task.h"
#include "foundation/containers/shared_buffer.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>

#include <atomic>
#include <cstdint>
#include <vector>

class TFile;
class TFileReadCache;
class TFloatValueMonitoredChannel;

// "from: %lld (size: %lld)" with the first position and the size.
QByteArray FormatRangeText(const TRange& range);
// "id:%lld"
QByteArray FormatIdText(int64_t id);

struct TSeqCacheEntry
{
    TRetainPtr<TSharedBuffer> buffer; // byte 0 is the file position first
    int64_t first = 0;
    int64_t last = -1;
    uint8_t isShort = 0; // the read that filled it returned fewer bytes than asked
};

struct TDistributedCacheEntry
{
    int64_t first = 0;
    int64_t last = -1;
    TRetainPtr<TCachedBlock> block;
};

template <typename Store>
class TCacheStoreSnapshot;

class TSeqCacheStore
{
public:
    using Entry = TSeqCacheEntry;

    // A limit below 1 gives 4 MiB.
    TSeqCacheStore(TFileReadCache& owner, int64_t limit);
    ~TSeqCacheStore();
    TSeqCacheStore(const TSeqCacheStore&) = delete;
    TSeqCacheStore& operator=(const TSeqCacheStore&) = delete;

    // A range already inside an entry moves that entry to the end and drops
    // buffer; otherwise a new entry is appended. Asks for a trim when the
    // store grows above its limit.
    void insert(TRetainPtr<TSharedBuffer> buffer, const TRange& range, bool isShort);
    // When a trim was asked for: removes entries from the front until the
    // store is back within its limit.
    void trim();
    // Frees the lists that readers handed back.
    void collectGarbage();
    // The background read of a range (on the cache's pool thread): nothing
    // when an entry already holds it, else the bytes read from the file
    // under its mutex become a new entry (marked short when the file ended
    // first; nothing when no byte came or no buffer could be had).
    void asyncRead(const TRange& range);

    int64_t totalBytes();
    int64_t limit() const noexcept { return m_limit; }
    int32_t entryCount();
    bool isTrimRequested() const noexcept { return m_trimRequested.load() != 0; }
    int32_t garbageCount();

private:
    friend class TCacheStoreSnapshot<TSeqCacheStore>;
    QList<Entry> takeEntries();
    void releaseSnapshot(QList<Entry>& entries);

    QList<Entry> m_entries; // least recently inserted or used first
    QMutex m_mutex;
    int64_t m_totalBytes = 0;
    const int64_t m_limit;
    std::atomic<int32_t> m_trimRequested{0};
    std::vector<QList<Entry>> m_garbage; // guarded by the cache's garbage mutex
    std::atomic<int32_t> m_garbagePending{0};
    TFileReadCache& m_owner;
};

class TDistributedCacheStore
{
public:
    using Entry = TDistributedCacheEntry;

    explicit TDistributedCacheStore(TFileReadCache& owner);
    ~TDistributedCacheStore();
    TDistributedCacheStore(const TDistributedCacheStore&) = delete;
    TDistributedCacheStore& operator=(const TDistributedCacheStore&) = delete;

    // The view becomes a new block of the range, alive for lifetime
    // milliseconds; a block of exactly the same range is replaced. Nothing
    // is ever removed before the cache goes.
    void insert(TBufferCursor&& view, const TRange& range, uint8_t flag, int64_t lifetime);

    // Grows with every insertion, never shrinks.
    int64_t totalBytes();
    int32_t entryCount();

private:
    friend class TCacheStoreSnapshot<TDistributedCacheStore>;
    QList<Entry> takeEntries();
    void releaseSnapshot(QList<Entry>& entries);

    QList<Entry> m_entries; // ascending by first, then last
    QMutex m_mutex;
    int64_t m_totalBytes = 0;
    std::vector<QList<Entry>> m_garbage; // freed with the cache
    std::atomic<int32_t> m_garbagePending{0};
    TFileReadCache& m_owner;
};

// A reader's copy of a store's entry list, handed back when it ends.
template <typename Store>
class TCacheStoreSnapshot
{
public:
    explicit TCacheStoreSnapshot(Store& store)
        : m_entries(store.takeEntries())
        , m_store(store)
    {
    }
    ~TCacheStoreSnapshot() { m_store.releaseSnapshot(m_entries); }
    TCacheStoreSnapshot(const TCacheStoreSnapshot&) = delete;
    TCacheStoreSnapshot& operator=(const TCacheStoreSnapshot&) = delete;

    const QList<typename Store::Entry>& entries() const noexcept { return m_entries; }

    // Sequential store: the first entry that contains the range (its buffer
    // with one more reference), or an empty entry.
    TSeqCacheEntry find(const TRange& range) const;
    bool contains(const TRange& range) const;

    // Distributed store: the block of the first entry that contains the
    // range, or null; touch refreshes its deadline.
    TRetainPtr<TCachedBlock> findBlock(const TRange& range, bool touch) const;
    // Whether the entries together cover the range.
    bool covers(const TRange& range) const;
    // Copies the covered bytes to destination (the range's first byte at
    // destination[0]) and tells whether the whole range was covered.
    bool copyRange(const TRange& range, uint8_t* destination) const;

private:
    QList<typename Store::Entry> m_entries;
    Store& m_store;
};

// Counters of a cache and the channels that show them; the channels exist
// only when "Log.FileSystemRT" logs info and a logger was set.
struct TFileCacheStatistics
{
    TRetainPtr<TFloatValueMonitoredChannel> sequentialHitsChannel; // "Cache Hits 1"
    TRetainPtr<TFloatValueMonitoredChannel> distributedHitsChannel; // "Cache Hits 2"
    TRetainPtr<TFloatValueMonitoredChannel> randomCountChannel; // "Rand Count"
    TRetainPtr<TFloatValueMonitoredChannel> sequentialCountChannel; // "Seq Count"
    TRetainPtr<TFloatValueMonitoredChannel> randomSizeChannel; // "Rand Size"
    TRetainPtr<TFloatValueMonitoredChannel> sequentialSizeChannel; // "Seq Size"
    TRetainPtr<TFloatValueMonitoredChannel> readRequestsChannel; // "Cache: Read Req"
    std::atomic<int32_t> sequentialHits{0};
    std::atomic<int32_t> distributedHits{0};
    std::atomic<int32_t> readRequests{0};

    // Raises counter and writes it to channel, only while the channel is on.
    static void count(const TRetainPtr<TFloatValueMonitoredChannel>& channel, std::atomic<int32_t>& counter);
    // Writes value when the channel is on.
    static void write(const TRetainPtr<TFloatValueMonitoredChannel>& channel, double value);
};

// A reusable background job of a cache: the read of its range, or
// maintenance (trim and garbage release) for an empty range.
class TFileCacheReadTask : public AReusableTask
{
public:
    TFileCacheReadTask(TReusableTaskPool* owner, TFileReadCache& cache)
        : AReusableTask(owner)
        , m_cache(cache)
    {
    }
    void run() override;

    TRange range;

private:
    TFileReadCache& m_cache;
};

class alignas(64) TFileReadCache
{
public:
    // file: the owning disk file. A sequential limit below 1 gives 4 MiB.
    TFileReadCache(TFile& file, int64_t sequentialLimit);
    ~TFileReadCache();
    TFileReadCache(const TFileReadCache&) = delete;
    TFileReadCache& operator=(const TFileReadCache&) = delete;

    // Queues a background read of the range, or maintenance (trim and
    // garbage release) for an empty range, on the cache's pool. Every tenth
    // read request is preceded by a maintenance request. Without the pools
    // (outside the program's thread services) nothing is prefetched and
    // maintenance runs at once.
    void scheduleRead(const TRange& range);
    void scheduleMaintenance() { scheduleRead(TRange{}); }
    // Returns when every background job of this cache has finished; from
    // now on nothing new is scheduled and waiting reads give up.
    void stop();
    bool isStopping() const noexcept { return m_stopping.load(std::memory_order_acquire); }

    TFile& file() const noexcept { return m_file; }
    TFileCacheStatistics& statistics() noexcept { return m_statistics; }
    TDistributedCacheStore& distributed() noexcept { return m_distributed; }
    TSeqCacheStore& sequential() noexcept { return m_sequential; }
    QMutex& garbageMutex() noexcept { return m_garbageMutex; }
    // The pool of the file cache pools this cache runs on; -1 without pools.
    int32_t poolIndex() const noexcept { return m_poolIndex; }
    TReusableTaskPool& readTasks() noexcept { return m_readTasks; }

    void runMaintenance();

private:

    TFile& m_file;
    TFileCacheStatistics m_statistics;
    TDistributedCacheStore m_distributed;
    TSeqCacheStore m_sequential;
    QMutex m_garbageMutex; // guards the garbage of both stores
    TReusableTaskPool m_readTasks;
    int32_t m_poolIndex = -1;
    std::atomic<int32_t> m_requestCounter{0};
    std::atomic<bool> m_stopping{false};
};
