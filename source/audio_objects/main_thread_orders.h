#pragma once

// The way streaming threads hand the last reference of shared data (read
// maps, document versions) to the main thread: as an order of the
// application's order queue, whose destruction on the main thread drops the
// reference. The application installs the sink at start-up; a producer
// whose push fails keeps the order in a fixed list of its own
// (TPendingReleases) and tries again on its next block.

#include "foundation/containers/any.h"

#include <array>
#include <cstdint>

// Moves the order into the main thread's queue; false (order untouched)
// when the queue is full. real-time: no locks, no allocation
using TMainThreadOrderSink = bool (*)(TAny& order) noexcept;

// Written once during start-up, before streaming threads run.
void SetMainThreadOrderSink(TMainThreadOrderSink sink);
TMainThreadOrderSink MainThreadOrderSink();

// Without a sink (tools without an application) releases happen where they
// are posted. real-time: no locks, no allocation
bool PostMainThreadOrder(TAny& order) noexcept;

// Orders that found the queue full, waiting for their next try. Owned by
// one streaming thread.
class TPendingReleases
{
public:
    static constexpr int32_t kCapacity = 32;

    TPendingReleases() = default;
    TPendingReleases(const TPendingReleases&) = delete;
    TPendingReleases& operator=(const TPendingReleases&) = delete;
    // Whatever still waits is released here: the owner is dropped on the
    // main thread or at the end of a direct read.
    ~TPendingReleases() = default;

    // Posts the waiting orders first, keeping their order, then this one.
    // When the list itself is full the order is released here: losing the
    // hand-over beats losing the order. real-time: no locks, no allocation
    void post(TAny&& order) noexcept;
    // Tries the waiting orders again. real-time: no locks, no allocation
    void flush() noexcept;

    int32_t waiting() const noexcept { return m_count; }
    // Orders that had to be released on the posting thread.
    int64_t releasedInPlace() const noexcept { return m_releasedInPlace; }

private:
    std::array<TAny, kCapacity> m_orders;
    int32_t m_first = 0;
    int32_t m_count = 0;
    int64_t m_releasedInPlace = 0;
};
