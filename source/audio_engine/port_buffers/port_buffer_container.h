#pragma once

// The output of a playback pass on its way to the device: a
// TPortBufferContainer holds, for each port of the device's port layout,
// one buffer per channel of that port, each one device block long. The
// playback queue thread fills containers and the device's real-time
// callback plays them; both take them from one TPortBufferContainerPool,
// which makes every container ahead, so that neither thread allocates.
//
// Threads: prepare on the main thread while playback is set up; taking,
// filling, playing and releasing on the playback queue thread and the
// device thread, lock-free.

#include "audio_types/raw_buffer.h"
#include "source/audio_engine/port_buffers/pointer_pool.h"
#include "source/shared/inline_array.h"
#include "source/shared/retain_ptr.h"

#include <atomic>
#include <cstdint>

class TFloatValueMonitoredChannel;
class TPortBufferContainerPool;

// The device layer's description of its ports.
class IPortSource
{
public:
    virtual ~IPortSource() = default;
    // The channels of port i; 0 for a port beyond the list.
    virtual int32_t portChannelCount(int32_t port) const = 0;
};

// Low 32 bits: the number of ports; high 32 bits: frames per block.
constexpr uint64_t MakePortLayoutWord(int32_t ports, int32_t blockFrames) noexcept
{
    return (uint64_t(uint32_t(blockFrames)) << 32) | uint64_t(uint32_t(ports));
}

class TPortBufferContainer
{
public:
    using TChannelBuffer = TRawBuffer<double, 64>;
    using TPort = TInlineArray<TChannelBuffer, 4>;

    TPortBufferContainer() = default;
    TPortBufferContainer(const TPortBufferContainer&) = delete;
    TPortBufferContainer& operator=(const TPortBufferContainer&) = delete;

    void retain() noexcept { count.fetch_add(1, std::memory_order_relaxed); }
    // The last release hands the container back to its pool (deleted when
    // its generation is stale, or without a pool).
    // real-time: no locks; no allocation for a container of the current generation
    static void release(TPortBufferContainer* container) noexcept;

    // Every sample of every channel set to 0. real-time: no locks, no allocation
    void clear() noexcept;

    std::atomic<int32_t> count{0};
    TPortBufferContainer* next = nullptr;
    TPortBufferContainerPool* pool = nullptr;
    uint64_t generation = 0;
    int64_t position = -1;
    void* payload = nullptr;
    int32_t blockFrames = 0;
    int32_t limit = 1024;
    TInlineArray<TPort, 16> ports;
};

class TPortBufferContainerPool final : public LockFree::TPointerPool<TPortBufferContainer>
{
public:
    static constexpr int32_t kThreadStacksAhead = 8;

    TPortBufferContainerPool();
    ~TPortBufferContainerPool() override;

    // Main thread: makes count containers for the layout. The same layout
    // with enough containers does nothing; a new layout starts a new
    // generation first. Asks the playback queue thread to attach its stack.
    void prepare(int32_t count, uint64_t layoutWord, const IPortSource* portSource);
    // The factory: a container for the current layout.
    TPortBufferContainer* createContainer(MpMcObjectPool::EObjectCreationContext context);

    uint64_t layoutWord() const noexcept { return m_layoutWord; }
    const IPortSource* portSource() const noexcept { return m_portSource; }
    TFloatValueMonitoredChannel* monitorChannel() const noexcept { return m_monitor.get(); }
    // Containers made by this pool, all generations.
    int64_t madeCount() const noexcept { return m_made.load(); }

private:
    const IPortSource* m_portSource = nullptr;
    uint64_t m_layoutWord = 0;
    TRetainPtr<TFloatValueMonitoredChannel> m_monitor;
    bool m_monitorRegistered = false;
    std::atomic<int64_t> m_made{0};
};
