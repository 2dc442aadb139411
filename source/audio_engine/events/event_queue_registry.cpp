#include "source/audio_engine/events/event_queue_registry.h"

#include <algorithm>

namespace {

constexpr std::size_t kLinearLimit = 8;

} // namespace

TEventQueueRegistry::TEventQueueRegistry(int32_t room)
{
    m_entries.reserve(std::size_t(std::max(room, 1)));
}

std::vector<TEventQueueRegistry::TEntry>::iterator TEventQueueRegistry::lowerBound(int64_t key)
{
    return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                            [](const TEntry& entry, int64_t value) { return entry.key < value; });
}

void TEventQueueRegistry::registerQueue(int64_t key, TEventQueuePtr queue)
{
    auto place = lowerBound(key);
    if (place != m_entries.end() && place->key == key) {
        place->queue = std::move(queue);
        return;
    }
    m_entries.insert(place, TEntry{key, std::move(queue)});
}

bool TEventQueueRegistry::unregisterQueue(int64_t key)
{
    auto place = lowerBound(key);
    if (place == m_entries.end() || place->key != key)
        return false;
    m_entries.erase(place);
    return true;
}

TEventQueue* TEventQueueRegistry::find(int64_t key) const
{
    if (m_entries.size() <= kLinearLimit) {
        for (const TEntry& entry : m_entries) {
            if (entry.key == key)
                return entry.queue.get();
        }
        return nullptr;
    }
    auto place = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                  [](const TEntry& entry, int64_t value) { return entry.key < value; });
    return place != m_entries.end() && place->key == key ? place->queue.get() : nullptr;
}
