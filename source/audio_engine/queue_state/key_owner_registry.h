#pragma once

// Which element claimed which key during the current pass of a queue, so
// that of several elements only one acts on a shared resource per pass.
// Queue thread only.

#include "source/shared/inline_array.h"

#include <cstdint>

class TKeyOwnerRegistry
{
public:
    // True when the key was free (it is now the owner's) or is the owner's.
    // real-time: no locks; no allocation for up to 8 keys or the reserved room
    bool claim(int64_t key, const void* owner);
    // The owner of the key, or null. Linear up to 8 entries, binary above.
    const void* ownerOf(int64_t key) const;
    void clear() noexcept { m_entries.clear(); }
    void reserve(int32_t room) { m_entries.reserve(room); }
    int32_t size() const noexcept { return m_entries.size(); }

private:
    struct TEntry
    {
        int64_t key;
        const void* owner;
    };
    int lowerBound(int64_t key) const;

    TInlineArray<TEntry, 8> m_entries;
};
