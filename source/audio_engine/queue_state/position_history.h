#pragma once

// The recent position pairs of a queue (stream position and what it maps
// to), newest last. Queue thread only.

#include "source/audio_engine/audio_queue_interface.h"
#include "source/audio_engine/queue_state/overwriting_ring.h"

#include <cstdint>

class TPositionHistory
{
public:
    explicit TPositionHistory(int32_t capacity = 0, bool growOnDemand = false)
        : m_ring(capacity, growOnDemand)
    {
    }

    // Overwrites the oldest pair once full; answers the number of valid pairs.
    // real-time: no locks; no allocation unless it grows on demand
    int32_t push(const TPositionPair& pair) { return m_ring.push(pair); }
    // The newest pair whose key is at or below key; else the oldest pair,
    // or {0, 0} for an empty history. real-time: no locks, no allocation
    TPositionPair find(int64_t key) const;
    // Keeps the newest pairs that fit.
    void setCapacity(int32_t capacity) { m_ring.setCapacity(capacity, capacity <= 0); }
    void reset() { m_ring.clear(); }
    int32_t size() const noexcept { return m_ring.size(); }
    int32_t capacity() const noexcept { return m_ring.capacity(); }
    // Pair i counted from the oldest.
    const TPositionPair& at(int32_t i) const { return m_ring.at(i); }

private:
    TOverwritingRing<TPositionPair> m_ring;
};
