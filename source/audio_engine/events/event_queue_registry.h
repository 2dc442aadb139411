#pragma once

// The event queues of a queue thread, by 64-bit owner key in ascending
// order. Used on the queue thread only, so nothing locks; other threads
// change it by posting register and unregister events.

#include "source/audio_engine/events/queue_events.h"

#include <cstdint>
#include <vector>

class TEventQueueRegistry
{
public:
    struct TEntry
    {
        int64_t key = 0;
        TEventQueuePtr queue;
    };

    explicit TEventQueueRegistry(int32_t room = 1);

    // Replaces the queue of an existing key.
    void registerQueue(int64_t key, TEventQueuePtr queue);
    // False when no queue has the key.
    bool unregisterQueue(int64_t key);
    // Null when no queue has the key. Linear up to 8 entries, binary above.
    TEventQueue* find(int64_t key) const;
    int32_t size() const noexcept { return int32_t(m_entries.size()); }
    const TEntry& at(int32_t index) const { return m_entries[std::size_t(index)]; }

    // Hands every waiting event, queue by queue in key order, to handle,
    // which consumes it; an answer of 1 means the registry changed, and the
    // scan starts again from the first queue.
    // real-time: no locks, no allocation
    template <typename Handler>
    void drain(Handler&& handle)
    {
        bool again = true;
        while (again) {
            again = false;
            for (std::size_t i = 0; i < m_entries.size() && !again; ++i) {
                // A copy: the handler may unregister the queue it drains.
                const TEventQueuePtr queue = m_entries[i].queue;
                TAny event;
                while (queue && queue->pop(event)) {
                    if (handle(std::move(event)) == 1) {
                        again = true;
                        break;
                    }
                }
            }
        }
    }

private:
    std::vector<TEntry>::iterator lowerBound(int64_t key);

    std::vector<TEntry> m_entries;
};
