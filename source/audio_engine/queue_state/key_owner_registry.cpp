#include "source/audio_engine/queue_state/key_owner_registry.h"

int TKeyOwnerRegistry::lowerBound(int64_t key) const
{
    int low = 0;
    int high = m_entries.size();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (m_entries[middle].key < key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

const void* TKeyOwnerRegistry::ownerOf(int64_t key) const
{
    if (m_entries.size() <= 8) {
        for (const TEntry& entry : m_entries) {
            if (entry.key == key)
                return entry.owner;
        }
        return nullptr;
    }
    const int index = lowerBound(key);
    return index < m_entries.size() && m_entries[index].key == key ? m_entries[index].owner : nullptr;
}

bool TKeyOwnerRegistry::claim(int64_t key, const void* owner)
{
    const int index = lowerBound(key);
    if (index < m_entries.size() && m_entries[index].key == key)
        return m_entries[index].owner == owner;
    m_entries.insert(index, TEntry{key, owner});
    return true;
}
