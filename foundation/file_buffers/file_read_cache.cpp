#include "foundation/file_buffers/file_read_cache.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/logging/async_logger.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_channel.h"
#include "foundation/tasks/executor.h"
#include "foundation/memory/fast_bytes.h"
#include "foundation/files/file.h"
#include "foundation/file_buffers/file_buffer_pool.h"
#include "foundation/file_buffers/file_cache_pool_set.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QRecursiveMutex>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

namespace {

constexpr int64_t kDefaultSequentialLimit = 4194304;
constexpr qsizetype kSequentialRoom = 1000;
constexpr qsizetype kDistributedRoom = 500;
constexpr size_t kGarbageRoom = 100;
constexpr int32_t kRequestsPerMaintenance = 10;
constexpr int kPreparedReadTasks = 32;
constexpr uint8_t kNormalPriorityClass = 1;
constexpr int kStopPollMilliseconds = 1;

bool Contains(int64_t first, int64_t last, const TRange& range)
{
    return first <= range.first && range.last <= last;
}

template <typename Entry>
void MoveToGarbage(QMutex& garbageMutex, std::vector<QList<Entry>>& garbage, std::atomic<int32_t>& pending,
                   QList<Entry>& entries)
{
    QMutexLocker lock(&garbageMutex);
    garbage.push_back(std::move(entries));
    pending.store(1);
}

// The snapshot goes to the garbage when the store's mutex is busy or when
// the store no longer shares the list, so that the reader frees nothing.
template <typename Entry>
void ReleaseSnapshot(QMutex& storeMutex, QMutex& garbageMutex, std::vector<QList<Entry>>& garbage,
                     std::atomic<int32_t>& pending, QList<Entry>& entries)
{
    if (entries.isEmpty())
        return;
    if (!storeMutex.tryLock()) {
        MoveToGarbage(garbageMutex, garbage, pending, entries);
        return;
    }
    if (entries.isDetached())
        MoveToGarbage(garbageMutex, garbage, pending, entries);
    else
        entries = QList<Entry>();
    storeMutex.unlock();
}

TRetainPtr<TFloatValueMonitoredChannel> MakeChannel(const char* name)
{
    TRetainPtr<TFloatValueMonitoredChannel> channel(
        new TFloatValueMonitoredChannel(LogFileSystemRT(), name, false, kFileBufferChannelRingSize));
    RegisterLogChannel(CurrentAsyncLogger(), channel);
    return channel;
}

// Walks the entries from index start for the pieces of range they cover,
// calling piece(entry, intersection) for each. True when all is covered.
template <typename Piece>
bool CoverageWalk(const QList<TDistributedCacheEntry>& entries, TRange range, qsizetype start, Piece piece)
{
    for (qsizetype i = start; i < entries.size(); ++i) {
        const TDistributedCacheEntry& entry = entries[i];
        if (!(entry.first <= range.last && entry.last >= range.first))
            continue;
        const TRange intersection{std::max(entry.first, range.first), std::min(entry.last, range.last)};
        piece(entry, intersection);
        const TRangeDifference rest = RangeDifference(range, intersection);
        if (rest.count == 0)
            return true;
        if (rest.count == 2 && !CoverageWalk(entries, rest.pieces[1], i + 1, piece))
            return false;
        range = rest.pieces[0];
    }
    return false;
}

} // namespace

QByteArray FormatRangeText(const TRange& range)
{
    return QByteArrayLiteral("from: ") + QByteArray::number(qlonglong(range.first)) + QByteArrayLiteral(" (size: ")
        + QByteArray::number(qlonglong(range.last - range.first + 1)) + ')';
}

QByteArray FormatIdText(int64_t id)
{
    return QByteArrayLiteral("id:") + QByteArray::number(qlonglong(id));
}

// --- sequential store ---

TSeqCacheStore::TSeqCacheStore(TFileReadCache& owner, int64_t limit)
    : m_limit(limit < 1 ? kDefaultSequentialLimit : limit)
    , m_owner(owner)
{
    m_garbage.reserve(kGarbageRoom);
    m_entries.reserve(kSequentialRoom);
}

TSeqCacheStore::~TSeqCacheStore() = default;

void TSeqCacheStore::insert(TRetainPtr<TSharedBuffer> buffer, const TRange& range, bool isShort)
{
    TRetainPtr<TSharedBuffer> dropped;
    qsizetype count = 0;
    int64_t total = 0;
    bool added = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(), [&](const Entry& entry) {
            return Contains(entry.first, entry.last, range);
        });
        if (found != m_entries.cend()) {
            const qsizetype index = found - m_entries.cbegin();
            if (index != m_entries.size() - 1)
                m_entries.move(index, m_entries.size() - 1);
            dropped = std::move(buffer);
        } else {
            m_totalBytes += buffer->size;
            m_entries.append(Entry{std::move(buffer), range.first, range.last, uint8_t(isShort ? 1 : 0)});
            added = true;
        }
        count = m_entries.size();
        total = m_totalBytes;
    }
    if (!added)
        return; // dropped goes back to its pool here, outside the store's mutex
    TFileCacheStatistics& statistics = m_owner.statistics();
    TFileCacheStatistics::write(statistics.sequentialCountChannel, double(count));
    TFileCacheStatistics::write(statistics.sequentialSizeChannel, double(total));
    if (total > m_limit) {
        int32_t expected = 0;
        m_trimRequested.compare_exchange_strong(expected, 1);
    }
}

void TSeqCacheStore::trim()
{
    if (m_trimRequested.exchange(0) == 0)
        return;
    QList<Entry> removed;
    int64_t total = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_totalBytes <= m_limit)
            return;
        qsizetype count = 0;
        while (count < m_entries.size() && m_totalBytes > m_limit) {
            m_totalBytes -= m_entries[count].buffer->size;
            ++count;
        }
        removed = m_entries.mid(0, count);
        m_entries.remove(0, count);
        total = m_totalBytes;
    }
    TFileCacheStatistics& statistics = m_owner.statistics();
    TFileCacheStatistics::write(statistics.sequentialCountChannel, double(removed.size()));
    TFileCacheStatistics::write(statistics.sequentialSizeChannel, double(total));
}

void TSeqCacheStore::collectGarbage()
{
    if (m_garbagePending.exchange(0) == 0)
        return;
    std::vector<QList<Entry>> lists;
    {
        QMutexLocker lock(&m_owner.garbageMutex());
        lists.swap(m_garbage);
        m_garbage.reserve(kGarbageRoom);
    }
    const size_t released = lists.size();
    lists.clear(); // entries go, their buffers back to the buffer pool
    TFile& file = m_owner.file();
    if (file.logsAccess() && LogFileSystem().isInfoEnabled())
        file.logAccess("m_garbage.seq", QByteArray::number(qulonglong(released)));
}

void TSeqCacheStore::asyncRead(const TRange& range)
{
    if (range.isEmpty())
        return;
    TFile& file = m_owner.file();
    QRecursiveMutex* fileMutex = file.mutex();
    if (!fileMutex)
        return; // a read-ahead file is always thread-safe; nothing to share otherwise
    // The thread that closes the file may hold its mutex while it waits for
    // this task (stop), so the task gives up instead of waiting then.
    std::unique_lock<QRecursiveMutex> fileLock(*fileMutex, std::defer_lock);
    while (!fileMutex->tryLock(kStopPollMilliseconds)) {
        if (m_owner.isStopping())
            return;
    }
    fileLock = std::unique_lock<QRecursiveMutex>(*fileMutex, std::adopt_lock);
    {
        QMutexLocker lock(&m_mutex);
        const bool present = std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry& entry) {
            return Contains(entry.first, entry.last, range);
        });
        if (present) {
            lock.unlock();
            if (file.logsAccess())
                file.logAccess("& asyncRead SHORTCUT", FormatRangeText(range));
            return;
        }
    }
    const int64_t wanted = range.last - range.first + 1;
    if (wanted > std::numeric_limits<int32_t>::max())
        return;
    const int n = int(wanted);
    TRetainPtr<TSharedBuffer> buffer;
    GlobalFileBufferPool().reserveBuffer(buffer, n, false);
    if (!buffer->data)
        return; // no memory: the prefetch is dropped
    TBufferCursor view(buffer);
    if (file.seek(range.first, 0, false) < 0)
        return;
    // Direct: the read itself puts nothing into either store.
    const int read = file.readBuffer(view, n, false, false, 0, true, TFileReadContext{TFileReadContext::Direct, 0});
    fileLock.unlock();
    if (read <= 0)
        return;
    TRange got = range;
    if (read < n)
        got.last = range.first + read - 1;
    TRetainPtr<TSharedBuffer> filled;
    view.detachBuffer(filled);
    insert(std::move(filled), got, read < n);
}

int64_t TSeqCacheStore::totalBytes()
{
    QMutexLocker lock(&m_mutex);
    return m_totalBytes;
}

int32_t TSeqCacheStore::entryCount()
{
    QMutexLocker lock(&m_mutex);
    return int32_t(m_entries.size());
}

int32_t TSeqCacheStore::garbageCount()
{
    QMutexLocker lock(&m_owner.garbageMutex());
    return int32_t(m_garbage.size());
}

QList<TSeqCacheEntry> TSeqCacheStore::takeEntries()
{
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

void TSeqCacheStore::releaseSnapshot(QList<Entry>& entries)
{
    ReleaseSnapshot(m_mutex, m_owner.garbageMutex(), m_garbage, m_garbagePending, entries);
}

// --- distributed store ---

TDistributedCacheStore::TDistributedCacheStore(TFileReadCache& owner)
    : m_owner(owner)
{
    m_garbage.reserve(kGarbageRoom);
    m_entries.reserve(kDistributedRoom);
}

TDistributedCacheStore::~TDistributedCacheStore() = default;

void TDistributedCacheStore::insert(TBufferCursor&& view, const TRange& range, uint8_t flag, int64_t lifetime)
{
    TRetainPtr<TCachedBlock> block(new TCachedBlock);
    const int32_t bytes = view.size();
    block->view = std::move(view);
    block->flag = flag;
    block->first = range.first;
    block->last = range.last;
    block->deadline = ElapsedMilliseconds() + lifetime;

    TRetainPtr<TCachedBlock> replaced;
    qsizetype count = 0;
    int64_t total = 0;
    {
        QMutexLocker lock(&m_mutex);
        const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), range, [](const Entry& entry, const TRange& r) {
            return entry.first < r.first || (entry.first == r.first && entry.last < r.last);
        });
        if (at != m_entries.end() && at->first == range.first && at->last == range.last) {
            replaced = std::move(at->block);
            at->block = std::move(block);
        } else {
            m_entries.insert(at, Entry{range.first, range.last, std::move(block)});
        }
        m_totalBytes += bytes;
        count = m_entries.size();
        total = m_totalBytes;
    }
    TFileCacheStatistics& statistics = m_owner.statistics();
    TFileCacheStatistics::write(statistics.randomCountChannel, double(count));
    TFileCacheStatistics::write(statistics.randomSizeChannel, double(total));
}

int64_t TDistributedCacheStore::totalBytes()
{
    QMutexLocker lock(&m_mutex);
    return m_totalBytes;
}

int32_t TDistributedCacheStore::entryCount()
{
    QMutexLocker lock(&m_mutex);
    return int32_t(m_entries.size());
}

QList<TDistributedCacheEntry> TDistributedCacheStore::takeEntries()
{
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

void TDistributedCacheStore::releaseSnapshot(QList<Entry>& entries)
{
    ReleaseSnapshot(m_mutex, m_owner.garbageMutex(), m_garbage, m_garbagePending, entries);
}

// --- snapshots ---

template <>
TSeqCacheEntry TCacheStoreSnapshot<TSeqCacheStore>::find(const TRange& range) const
{
    for (const TSeqCacheEntry& entry : m_entries) {
        if (Contains(entry.first, entry.last, range))
            return entry;
    }
    return TSeqCacheEntry{TSharedBuffer::sharedEmpty(), 0, -1, 0};
}

template <>
bool TCacheStoreSnapshot<TSeqCacheStore>::contains(const TRange& range) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&](const TSeqCacheEntry& entry) { return Contains(entry.first, entry.last, range); });
}

template <>
TRetainPtr<TCachedBlock> TCacheStoreSnapshot<TDistributedCacheStore>::findBlock(const TRange& range, bool touch) const
{
    for (const TDistributedCacheEntry& entry : m_entries) {
        if (!Contains(entry.first, entry.last, range))
            continue;
        if (touch)
            entry.block->deadline = ElapsedMilliseconds() + entry.block->lifetime;
        return entry.block;
    }
    return {};
}

template <>
bool TCacheStoreSnapshot<TDistributedCacheStore>::covers(const TRange& range) const
{
    return CoverageWalk(m_entries, range, 0, [](const TDistributedCacheEntry&, const TRange&) {});
}

template <>
bool TCacheStoreSnapshot<TDistributedCacheStore>::copyRange(const TRange& range, uint8_t* destination) const
{
    const int64_t now = ElapsedMilliseconds();
    return CoverageWalk(m_entries, range, 0, [&](const TDistributedCacheEntry& entry, const TRange& piece) {
        TCachedBlock& block = *entry.block;
        const uint8_t* source = block.bytes() + (piece.first - block.first);
        uint8_t* target = destination + (piece.first - range.first);
        const int64_t n = piece.last - piece.first + 1;
        if (n > 32)
            FastCopyBytes(source, target, size_t(n));
        else
            std::memcpy(target, source, size_t(n));
        block.deadline = now + block.lifetime;
    });
}

// --- statistics ---

void TFileCacheStatistics::count(const TRetainPtr<TFloatValueMonitoredChannel>& channel,
                                 std::atomic<int32_t>& counter)
{
    if (channel && channel->isEnabled())
        channel->addValue(double(counter.fetch_add(1) + 1));
}

void TFileCacheStatistics::write(const TRetainPtr<TFloatValueMonitoredChannel>& channel, double value)
{
    if (channel && channel->isEnabled())
        channel->addValue(value);
}

// --- read tasks ---

void TFileCacheReadTask::run()
{
    if (range.isEmpty())
        m_cache.runMaintenance();
    else
        m_cache.sequential().asyncRead(range);
}

// --- the cache ---

TFileReadCache::TFileReadCache(TFile& file, int64_t sequentialLimit)
    : m_file(file)
    , m_distributed(*this)
    , m_sequential(*this, sequentialLimit)
{
    if (LogFileSystemRT().isInfoEnabled() && CurrentAsyncLogger()) {
        m_statistics.sequentialHitsChannel = MakeChannel("Cache Hits 1");
        m_statistics.distributedHitsChannel = MakeChannel("Cache Hits 2");
        m_statistics.randomCountChannel = MakeChannel("Rand Count");
        m_statistics.sequentialCountChannel = MakeChannel("Seq Count");
        m_statistics.randomSizeChannel = MakeChannel("Rand Size");
        m_statistics.sequentialSizeChannel = MakeChannel("Seq Size");
        m_statistics.readRequestsChannel = MakeChannel("Cache: Read Req");
    }
    if (TFileCachePoolSet* pools = FileCachePoolSet())
        m_poolIndex = pools->acquire(true);
    for (int i = 0; i < kPreparedReadTasks; ++i)
        m_readTasks.add(new TFileCacheReadTask(&m_readTasks, *this));
}

TFileReadCache::~TFileReadCache()
{
    stop();
    if (m_poolIndex >= 0) {
        if (TFileCachePoolSet* pools = FileCachePoolSet())
            pools->release(m_poolIndex);
    }
}

void TFileReadCache::scheduleRead(const TRange& range)
{
    if (!range.isEmpty() && m_requestCounter.fetch_add(1) >= kRequestsPerMaintenance - 1) {
        m_requestCounter.store(0);
        scheduleMaintenance();
    }
    if (isStopping())
        return;
    TFileCachePoolSet* pools = m_poolIndex >= 0 ? FileCachePoolSet() : nullptr;
    AExecutor* executor = pools ? pools->executor(m_poolIndex) : nullptr;
    if (!executor) {
        if (range.isEmpty())
            runMaintenance();
        return;
    }
    auto* task = static_cast<TFileCacheReadTask*>(m_readTasks.tryTake());
    if (!task) {
        task = new TFileCacheReadTask(&m_readTasks, *this);
        m_readTasks.registerTask();
    }
    task->range = range;
    executor->execute(task, kNormalPriorityClass);
}

void TFileReadCache::stop()
{
    m_stopping.store(true, std::memory_order_release);
    m_readTasks.waitAllReturned();
}

void TFileReadCache::runMaintenance()
{
    m_sequential.trim();
    m_sequential.collectGarbage();
}
