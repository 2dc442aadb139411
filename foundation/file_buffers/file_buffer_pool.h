#pragma once

// TFileBufferPool: the process-wide pool of the large byte buffers of file
// reading and copying. Buffers come in five size classes (32 KiB, 64 KiB,
// 256 KiB, 1 MiB, 4 MiB); a class buffer always has its full class size and
// goes back onto its class's free list when its last reference goes, so the
// memory is reused (last in, first out: the cache-warm buffer first). Larger
// requests are served by the system at their exact size and freed on release.
//
// Any thread may take and release buffers; one mutex guards the free lists
// and the statistics. Class buffers return to the system only at purge().

#include "foundation/containers/shared_buffer.h"
#include "source/shared/retain_ptr.h"

#include <QtCore/QMutex>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// Values each monitoring channel of the file buffers keeps.
inline constexpr int32_t kFileBufferChannelRingSize = 100;

class TFloatValueMonitoredChannel;

inline constexpr int kFileBufferClassCount = 5;
inline constexpr std::array<int32_t, kFileBufferClassCount> kFileBufferClassSizes = {32768, 65536, 262144, 1048576,
                                                                                     4194304};

// The class whose size equals size exactly (0 to 4), else -1.
int FileBufferClassIndex(int32_t size) noexcept;

class TFileBufferPool : public ASharedBufferAllocator
{
public:
    TFileBufferPool();
    // Purges, then drops the channels.
    ~TFileBufferPool();
    TFileBufferPool(const TFileBufferPool&) = delete;
    TFileBufferPool& operator=(const TFileBufferPool&) = delete;

    // The call users make: out gets a buffer of at least size bytes. When the
    // system refuses memory, the "Out of memory" exception goes on with
    // throwOnFailure, else out is the empty buffer (length 0).
    void reserveBuffer(TRetainPtr<TSharedBuffer>& out, int32_t size, bool throwOnFailure);
    // out gets a reused or new buffer: a class buffer of the first class that
    // holds size (class 0 for 0 or less), or above 4 MiB exactly size bytes
    // from the system. Raises "Out of memory".
    void reuseOrAlloc(TRetainPtr<TSharedBuffer>& out, int32_t size);

    // Fills the 64 KiB class with 1000 free buffers, then resets the statistics.
    void warmUp();
    // Frees every free buffer and resets the statistics.
    void purge();
    // Counters to 0, and the zeros written to the channels.
    void resetStatistics();
    // Creates the six "Log.FileSystemRT" channels once, registers them with
    // the current asynchronous logger, and lets that category's rules switch
    // the statistics on and off.
    void setupLogChannels();
    // After this, every buffer released into the pool is freed at once (the
    // pool outlives the buffers that statics still hold at exit).
    void shutDown();

    // ASharedBufferAllocator
    TSharedBuffer* allocateBuffer(int32_t size) override;
    void recycleBuffer(TSharedBuffer* buffer) noexcept override;

    // Statistics, read under the mutex.
    int32_t freeCount(int classIndex);
    int32_t inUse(int classIndex);
    int32_t peakInUse(int classIndex);
    int64_t bytesInUse();
    int64_t peakBytes();
    bool statisticsOn() const noexcept { return m_statisticsOn.load(std::memory_order_relaxed); }
    void setStatisticsOn(bool on) noexcept { m_statisticsOn.store(on, std::memory_order_relaxed); }

    // Null until setupLogChannels.
    TFloatValueMonitoredChannel* classChannel(int classIndex) const;
    TFloatValueMonitoredChannel* totalChannel() const;

private:
    void countTaken(int classIndex); // under m_mutex
    void countReturned(int classIndex); // under m_mutex
    void writeChannels(int classIndex); // under m_mutex

    std::array<std::vector<TRetainPtr<TSharedBuffer>>, kFileBufferClassCount> m_freeLists; // used as stacks
    QMutex m_mutex;
    std::array<int32_t, kFileBufferClassCount> m_inUse{};
    std::array<int32_t, kFileBufferClassCount> m_peakInUse{};
    int64_t m_bytesInUse = 0;
    int64_t m_peakBytes = 0;
    std::atomic<int32_t> m_purgeDepth{0};
    std::atomic<bool> m_statisticsOn{false}; // set by the logging rules' callback
    std::array<TRetainPtr<TFloatValueMonitoredChannel>, kFileBufferClassCount> m_classChannels;
    TRetainPtr<TFloatValueMonitoredChannel> m_totalChannel;
};

// The process pool: made on first use, shut down (purged, and freeing every
// later release) when the process exits.
TFileBufferPool& GlobalFileBufferPool();
void PurgeGlobalFileBufferPool();
