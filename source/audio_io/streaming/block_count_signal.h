#pragma once

// TBlockCountSignal: where the playback queue thread waits for the device.
// The device callback publishes its processed block count once per block
// and wakes the waiters only when there are any; the queue side waits for
// room in the output ring or for a block count above the one it saw.
// Stopping wakes every waiter and makes later waits return at once.
//
// The wait sleeps on a wake sequence that every publish and stop advance, so
// a publish between the waiter's test and its sleep is never missed; the
// device side neither locks nor allocates.

#include "source/audio_io/streaming/container_ring.h"
#include "source/audio_io/streaming/stamped_container.h"

#include <atomic>
#include <cstdint>

class TBlockCountSignal
{
public:
    explicit TBlockCountSignal(const TContainerRing<TStampedContainer>& outputRing)
        : m_ring(outputRing)
    {
    }

    // real-time: no locks, no allocation
    void publish(int64_t count) noexcept;
    void stop() noexcept;
    // Clears the stop for a new stream.
    void restart() noexcept { m_stopped.store(false); }
    bool isStopped() const noexcept { return m_stopped.load(); }
    int64_t published() const noexcept { return m_published.load(); }
    int32_t waiters() const noexcept { return m_waiters.load(); }

    // Both return the stopped flag.
    bool waitForCountAbove(int64_t count);
    // Until the output ring holds fewer containers than its capacity.
    bool waitForRoom();

private:
    template <typename Done>
    bool waitUntil(Done done);

    const TContainerRing<TStampedContainer>& m_ring;
    alignas(64) std::atomic<int64_t> m_published{0};
    std::atomic<bool> m_stopped{false};
    alignas(64) std::atomic<int32_t> m_waiters{0};
    std::atomic<uint32_t> m_wake{0};
};
