#pragma once

// TLogRing<T>: the fixed-capacity ring in which a diagnostic channel keeps
// its timed entries (ALogEntry types: TLogEntry<double>, durations, texts).
// The storage grows to the capacity as entries arrive; from then on a push
// overwrites the oldest slot in place (time, tag and payload) and
// allocates nothing. One thread at a time: the owner serialises.
//
// Invariants: 0 <= count <= capacity; 0 <= write index < capacity (0 while
// empty); the oldest entry sits at write index - count, modulo capacity.

#include "foundation/logging/log_entry.h"
#include "foundation/system/elapsed_time.h"
#include "source/shared/flex_vector.h"

#include <algorithm>
#include <cstdint>

// The comparisons and the hash of a double held by an entry's TAny: IEEE
// equality (NaN equals nothing), less-than, and the 64-bit FNV-1a hash of
// the eight bytes with -0.0 taken as 0.0. False / 0 for anything else.
bool LogValuesEqual(const TAny& a, const TAny& b);
bool LogValueLess(const TAny& a, const TAny& b);
uint64_t LogValueHash(const TAny& value);

template <typename T>
class TLogRing
{
public:
    // The channels' rings keep their slots and do not grow.
    explicit TLogRing(int32_t capacity = 0, bool keepSlots = true, bool growWhenFull = false)
        : m_capacity(std::max<int32_t>(capacity, 0))
        , m_keepSlots(keepSlots)
        , m_growWhenFull(growWhenFull)
    {
        m_storage.reserve(m_capacity);
    }

    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    int32_t writeIndex() const { return m_writeIndex; }
    int64_t storageSize() const { return m_storage.size(); }
    bool keepSlots() const { return m_keepSlots; }
    bool isFull() const { return m_count >= m_capacity; }

    // -1 when empty.
    int32_t oldestIndex() const
    {
        if (m_count == 0)
            return -1;
        const int32_t index = m_writeIndex - m_count;
        return index < 0 ? index + m_capacity : index;
    }
    // The oldest entry, or null.
    const T* oldest() const
    {
        const int32_t index = oldestIndex();
        return index < 0 ? nullptr : &m_storage[index];
    }

    // real-time: no locks; allocates only while the storage is below the capacity
    void push(const T& entry)
    {
        if (m_growWhenFull && m_count + 1 > m_capacity)
            setCapacity(m_count + 1, false);
        if (m_capacity == 0)
            return;
        if (m_writeIndex < m_storage.size())
            m_storage[m_writeIndex] = entry;
        else
            m_storage.emplaceBack(entry);
        if (++m_writeIndex >= m_capacity)
            m_writeIndex = 0;
        if (m_count < m_capacity)
            ++m_count;
    }

    // The oldest entry taken out; a fresh entry stamped now when empty.
    T popOldest()
    {
        const int32_t index = oldestIndex();
        if (index < 0)
            return freshEntry();
        T entry = m_storage[index];
        if (--m_count == 0)
            m_writeIndex = 0;
        return entry;
    }

    // Takes the other ring's oldest entries while this ring has room.
    void moveFrom(TLogRing& other)
    {
        while (other.m_count > 0 && m_count < m_capacity)
            push(other.popOldest());
    }

    void dropOldest(int32_t n)
    {
        for (; n > 0 && m_count > 0; --n) {
            if (!m_keepSlots)
                m_storage[oldestIndex()] = freshEntry();
            if (--m_count == 0)
                m_writeIndex = 0;
        }
    }

    // Puts the oldest entry into slot 0 and the rest after it in age order.
    void linearize()
    {
        const int32_t oldestAt = oldestIndex();
        if (oldestAt <= 0)
            return;
        std::rotate(m_storage.begin(), m_storage.begin() + oldestAt, m_storage.end());
        m_writeIndex = m_count >= m_capacity ? (m_capacity == 0 ? 0 : m_count % m_capacity) : m_count;
    }

    // Keeps the newest entries when shrinking, all of them when growing;
    // clear (or 0) empties the ring.
    void setCapacity(int32_t n, bool clear)
    {
        n = std::max<int32_t>(n, 0);
        if (n == m_capacity) {
            if (clear)
                empty();
            return;
        }
        m_storage.reserve(n);
        if (clear || n == 0) {
            empty();
            m_capacity = n;
            cutStorage(n);
            return;
        }
        if (n < m_capacity) {
            if (m_count > n)
                dropOldest(m_count - n);
            linearize();
            cutStorage(n);
            while (m_storage.size() < n)
                m_storage.emplaceBack(freshEntry());
            m_capacity = n;
            m_writeIndex = m_count >= n ? m_count % n : m_count;
            return;
        }
        const bool wasFull = m_count == m_capacity;
        linearize();
        if (wasFull)
            m_writeIndex = m_count; // the next push appends after the newest
        m_capacity = n;
    }

private:
    static T freshEntry()
    {
        T entry;
        entry.time = ElapsedNanoseconds();
        return entry;
    }

    void empty()
    {
        m_count = 0;
        m_writeIndex = 0;
        if (!m_keepSlots)
            m_storage.clear();
    }

    void cutStorage(int32_t n)
    {
        while (m_storage.size() > n)
            m_storage.removeLast();
    }

    TFlexVector<T> m_storage;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t m_writeIndex = 0;
    bool m_keepSlots;
    bool m_growWhenFull;
};
