#include "foundation/file_buffers/file_buffer_pool.h"

#include "foundation/logging/async_logger.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_channel.h"
#include "foundation/logging/log_rules.h"
#include "foundation/system/exception.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <new>
#include <utility>

namespace {

// The channel names keep their inner blanks so that the rows line up in the
// value monitoring table; classes 3 and 4 read 1000 and 4000 kB.
constexpr const char* kClassChannelNames[kFileBufferClassCount] = {
    "File Buffer   32 kB", "File Buffer   64 kB", "File Buffer  256 kB", "File Buffer 1000 kB", "File Buffer 4000 kB"};
constexpr const char* kTotalChannelName = "File Buffer Tot Size";
constexpr int32_t kWarmUpBuffers = 1000;
constexpr int kWarmUpClass = 1;
constexpr int kSystemClass = kFileBufferClassCount;

// Above 4 MiB, or the first class that holds size.
int ClassForRequest(int32_t size) noexcept
{
    for (int i = 0; i < kFileBufferClassCount; ++i) {
        if (kFileBufferClassSizes[size_t(i)] >= size)
            return i;
    }
    return kSystemClass;
}

// One warning per process; a second one from a race is harmless.
std::atomic<bool> g_systemAllocationWarned{false};

// The statistics channels are made once an asynchronous logger exists.
[[maybe_unused]] const bool g_channelSetupInstalled =
    (SetAsyncLoggerChannelSetup([] { GlobalFileBufferPool().setupLogChannels(); }), true);

} // namespace

int FileBufferClassIndex(int32_t size) noexcept
{
    for (int i = 0; i < kFileBufferClassCount; ++i) {
        if (kFileBufferClassSizes[size_t(i)] == size)
            return i;
    }
    return -1;
}

TFileBufferPool::TFileBufferPool() = default;

TFileBufferPool::~TFileBufferPool()
{
    purge();
    if (m_classChannels[0])
        ObserveLogCategory(LogFileSystemRT(), [](bool) {});
}

void TFileBufferPool::reserveBuffer(TRetainPtr<TSharedBuffer>& out, int32_t size, bool throwOnFailure)
{
    try {
        reuseOrAlloc(out, size);
    } catch (const TException&) {
        if (throwOnFailure)
            throw;
        out = TSharedBuffer::sharedEmpty();
    } catch (const std::bad_alloc&) {
        if (throwOnFailure)
            throw;
        out = TSharedBuffer::sharedEmpty();
    }
}

void TFileBufferPool::reuseOrAlloc(TRetainPtr<TSharedBuffer>& out, int32_t size)
{
    out = TSharedBuffer::sharedEmpty();
    const int classIndex = ClassForRequest(size);
    if (classIndex < kSystemClass) {
        QMutexLocker lock(&m_mutex);
        std::vector<TRetainPtr<TSharedBuffer>>& freeList = m_freeLists[size_t(classIndex)];
        if (!freeList.empty()) {
            out = std::move(freeList.back());
            freeList.pop_back();
            if (statisticsOn())
                countTaken(classIndex);
        }
    }
    if (out->size != 0)
        return;

    if (LogFileSystem().isInfoEnabled())
        qCInfo(LogFileSystem).noquote() << "alloc" << size;
    if (classIndex == kSystemClass) {
        TSharedBuffer::allocate(out, size, this, false);
        if (!g_systemAllocationWarned.exchange(true) && LogUnexpected().isWarningEnabled())
            qCWarning(LogUnexpected).noquote() << MakeFunctionLineText("reuseOrAlloc", 212) << "Allocating from SYSTEM"
                                               << size;
        return;
    }
    TSharedBuffer::allocate(out, kFileBufferClassSizes[size_t(classIndex)], this, false);
    QMutexLocker lock(&m_mutex);
    countTaken(classIndex);
}

TSharedBuffer* TFileBufferPool::allocateBuffer(int32_t size)
{
    TRetainPtr<TSharedBuffer> holder;
    reuseOrAlloc(holder, size);
    return holder.detach();
}

void TFileBufferPool::recycleBuffer(TSharedBuffer* buffer) noexcept
{
    if (m_purgeDepth.load(std::memory_order_acquire) != 0) {
        TSharedBuffer::destroy(buffer);
        return;
    }
    const int classIndex = FileBufferClassIndex(buffer->size);
    if (classIndex < 0) {
        buffer->allocator = nullptr;
        if (LogMemory().isInfoEnabled())
            qCInfo(LogMemory).noquote() << QStringLiteral("Releasing SYSTEM Memory %1").arg(buffer->size);
        TSharedBuffer::destroy(buffer);
        return;
    }
    // The free list holds one reference, as any holder does.
    buffer->refCount.store(1, std::memory_order_relaxed);
    TRetainPtr<TSharedBuffer> holder = TRetainPtr<TSharedBuffer>::adopt(buffer);
    QMutexLocker lock(&m_mutex);
    if (statisticsOn())
        countReturned(classIndex);
    try {
        m_freeLists[size_t(classIndex)].push_back(std::move(holder));
    } catch (...) {
        // No room to grow the list: the buffer goes back to the system.
        if (TSharedBuffer* taken = TSharedBuffer::take(holder))
            TSharedBuffer::destroy(taken);
    }
}

void TFileBufferPool::warmUp()
{
    {
        QMutexLocker lock(&m_mutex);
        std::vector<TRetainPtr<TSharedBuffer>>& freeList = m_freeLists[kWarmUpClass];
        freeList.reserve(freeList.size() + kWarmUpBuffers);
    }
    {
        // All held at once, so that each is a buffer of its own.
        std::vector<TRetainPtr<TSharedBuffer>> buffers(kWarmUpBuffers);
        for (TRetainPtr<TSharedBuffer>& buffer : buffers)
            reserveBuffer(buffer, kFileBufferClassSizes[kWarmUpClass], false);
    }
    resetStatistics();
}

void TFileBufferPool::purge()
{
    m_purgeDepth.fetch_add(1, std::memory_order_acq_rel);
    std::array<std::vector<TRetainPtr<TSharedBuffer>>, kFileBufferClassCount> lists;
    {
        QMutexLocker lock(&m_mutex);
        lists.swap(m_freeLists);
    }
    for (std::vector<TRetainPtr<TSharedBuffer>>& list : lists)
        list.clear(); // each release frees its buffer while the purge runs
    resetStatistics();
    m_purgeDepth.fetch_sub(1, std::memory_order_acq_rel);
}

void TFileBufferPool::shutDown()
{
    // Never taken back: every later release frees its buffer.
    m_purgeDepth.fetch_add(1, std::memory_order_acq_rel);
    purge();
}

void TFileBufferPool::resetStatistics()
{
    QMutexLocker lock(&m_mutex);
    m_inUse.fill(0);
    m_peakInUse.fill(0);
    m_bytesInUse = 0;
    m_peakBytes = 0;
    for (const TRetainPtr<TFloatValueMonitoredChannel>& channel : m_classChannels) {
        if (channel && channel->isEnabled())
            channel->addValue(0);
    }
    if (m_totalChannel && m_totalChannel->isEnabled())
        m_totalChannel->addValue(0);
}

void TFileBufferPool::setupLogChannels()
{
    QMutexLocker lock(&m_mutex);
    if (m_classChannels[0])
        return;
    for (int i = 0; i < kFileBufferClassCount; ++i)
        m_classChannels[size_t(i)] = TRetainPtr<TFloatValueMonitoredChannel>(
            new TFloatValueMonitoredChannel(LogFileSystemRT(), kClassChannelNames[i], false, kFileBufferChannelRingSize));
    m_totalChannel = TRetainPtr<TFloatValueMonitoredChannel>(
        new TFloatValueMonitoredChannel(LogFileSystemRT(), kTotalChannelName, false, kFileBufferChannelRingSize));
    if (TAsyncLogger* logger = CurrentAsyncLogger()) {
        for (const TRetainPtr<TFloatValueMonitoredChannel>& channel : m_classChannels)
            RegisterLogChannel(logger, channel);
        RegisterLogChannel(logger, m_totalChannel);
    }
    ObserveLogCategory(LogFileSystemRT(), [this](bool enabled) { setStatisticsOn(enabled); });
}

int32_t TFileBufferPool::freeCount(int classIndex)
{
    QMutexLocker lock(&m_mutex);
    return int32_t(m_freeLists[size_t(classIndex)].size());
}

int32_t TFileBufferPool::inUse(int classIndex)
{
    QMutexLocker lock(&m_mutex);
    return m_inUse[size_t(classIndex)];
}

int32_t TFileBufferPool::peakInUse(int classIndex)
{
    QMutexLocker lock(&m_mutex);
    return m_peakInUse[size_t(classIndex)];
}

int64_t TFileBufferPool::bytesInUse()
{
    QMutexLocker lock(&m_mutex);
    return m_bytesInUse;
}

int64_t TFileBufferPool::peakBytes()
{
    QMutexLocker lock(&m_mutex);
    return m_peakBytes;
}

TFloatValueMonitoredChannel* TFileBufferPool::classChannel(int classIndex) const
{
    return m_classChannels[size_t(classIndex)].get();
}

TFloatValueMonitoredChannel* TFileBufferPool::totalChannel() const
{
    return m_totalChannel.get();
}

void TFileBufferPool::countTaken(int classIndex)
{
    m_bytesInUse += kFileBufferClassSizes[size_t(classIndex)];
    m_peakBytes = std::max(m_peakBytes, m_bytesInUse);
    int32_t& inUse = m_inUse[size_t(classIndex)];
    ++inUse;
    m_peakInUse[size_t(classIndex)] = std::max(m_peakInUse[size_t(classIndex)], inUse);
    writeChannels(classIndex);
}

void TFileBufferPool::countReturned(int classIndex)
{
    m_bytesInUse -= kFileBufferClassSizes[size_t(classIndex)];
    --m_inUse[size_t(classIndex)];
    writeChannels(classIndex);
}

void TFileBufferPool::writeChannels(int classIndex)
{
    TFloatValueMonitoredChannel* channel = m_classChannels[size_t(classIndex)].get();
    if (channel && channel->isEnabled())
        channel->addValue(double(m_inUse[size_t(classIndex)]));
    if (m_totalChannel && m_totalChannel->isEnabled())
        m_totalChannel->addValue(double(m_bytesInUse));
}

namespace {

// The pool object is never deleted: buffers that statics still hold at exit
// come back to it after the holder below has shut it down, and are freed.
struct TGlobalPoolHolder
{
    TGlobalPoolHolder()
        : pool(new TFileBufferPool)
    {
    }
    ~TGlobalPoolHolder() { pool->shutDown(); }
    TFileBufferPool* const pool;
};

TGlobalPoolHolder& GlobalPoolHolder()
{
    static TGlobalPoolHolder holder;
    return holder;
}

} // namespace

TFileBufferPool& GlobalFileBufferPool()
{
    return *GlobalPoolHolder().pool;
}

void PurgeGlobalFileBufferPool()
{
    GlobalFileBufferPool().purge();
}
