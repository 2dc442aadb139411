#pragma once

// TRingBuffer<T>: a ring of `capacity` slots, taken out oldest first. A
// fixed ring overwrites its oldest item when a push finds it full; a
// growable one grows by exactly the slot it needs instead (and is
// linearised as it grows). The task queues of the thread pools hold
// pointers in growable rings; log channels keep entries by value in fixed
// ones. One thread at a time: the owner locks.
//
// The oldest item sits in slot (writeIndex - size) modulo capacity. Slots
// are created as the ring first reaches them, so the storage never holds
// more than capacity items.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

template <typename T>
class TRingBuffer
{
public:
    explicit TRingBuffer(int32_t capacity = 0, bool growable = false)
        : m_growable(growable)
    {
        setCapacity(capacity, true);
    }

    int32_t size() const noexcept { return m_size; }
    int32_t capacity() const noexcept { return m_capacity; }
    bool isEmpty() const noexcept { return m_size == 0; }
    bool isGrowable() const noexcept { return m_growable; }
    int32_t writeIndex() const noexcept { return m_writeIndex; }

    void push(T value)
    {
        if (m_growable && m_size + 1 > m_capacity)
            setCapacity(m_size + 1, false);
        if (m_capacity == 0)
            return; // a ring without slots keeps nothing
        if (m_writeIndex < slotCount())
            m_items[size_t(m_writeIndex)] = std::move(value);
        else
            m_items.push_back(std::move(value));
        if (++m_writeIndex == m_capacity)
            m_writeIndex = 0;
        if (m_size < m_capacity)
            ++m_size; // otherwise the oldest item was just overwritten
    }

    // The oldest item, or a value-initialised T (null for pointers) when empty.
    T pop()
    {
        if (m_size == 0)
            return T{};
        T& slot = m_items[size_t(oldestIndex())];
        T value = std::move(slot);
        if constexpr (!kTrivial)
            slot = T{};
        if (--m_size == 0)
            m_writeIndex = 0;
        return value;
    }

    // Removes up to n oldest items.
    void dropOldest(int32_t n)
    {
        for (; n > 0 && m_size > 0; --n)
            pop();
    }

    // Puts the oldest item into slot 0 and the others after it in age order.
    void linearise()
    {
        if (m_size > 0) {
            const int32_t oldest = oldestIndex();
            if (oldest != 0)
                std::rotate(m_items.begin(), m_items.begin() + oldest, m_items.end());
        }
        m_writeIndex = m_size < m_capacity ? m_size : (m_capacity == 0 ? 0 : m_size % m_capacity);
    }

    // Without clear, the newest items are kept (the oldest dropped when the
    // ring shrinks below its size); with clear (or capacity 0) the ring is
    // emptied. A negative capacity counts as 0.
    void setCapacity(int32_t capacity, bool clear)
    {
        if (capacity < 0)
            capacity = 0;
        if (capacity == m_capacity) {
            if (clear)
                empty();
            return;
        }
        reserveSlots(capacity);
        if (clear || capacity == 0) {
            empty();
            cutSlots(capacity);
            m_capacity = capacity;
            return;
        }
        if (capacity < m_capacity) {
            if (m_size > capacity)
                dropOldest(m_size - capacity);
            linearise();
            cutSlots(capacity);
            m_capacity = capacity;
            m_writeIndex = m_size >= capacity ? m_size % capacity : m_size;
        } else {
            const bool wasFull = m_size == m_capacity;
            linearise();
            if (wasFull)
                m_writeIndex = m_size;
            m_capacity = capacity;
        }
    }

private:
    static constexpr bool kTrivial = std::is_trivially_destructible_v<T>;

    int32_t slotCount() const noexcept { return int32_t(m_items.size()); }
    // Only while size > 0, so capacity > 0.
    int32_t oldestIndex() const noexcept
    {
        const int32_t index = (m_writeIndex - m_size) % m_capacity;
        return index < 0 ? index + m_capacity : index;
    }

    void empty()
    {
        if constexpr (!kTrivial) {
            for (T& item : m_items)
                item = T{};
        }
        m_size = 0;
        m_writeIndex = 0;
    }

    void cutSlots(int32_t capacity)
    {
        if (slotCount() > capacity)
            m_items.erase(m_items.begin() + capacity, m_items.end());
    }

    // The ring's capacity grows one slot at a time; its storage grows like
    // the program's other arrays, so that a long run of pushes stays linear.
    void reserveSlots(int32_t capacity)
    {
        const size_t needed = size_t(capacity);
        if (needed > m_items.capacity())
            m_items.reserve(std::max(needed, size_t(double(m_items.capacity()) * 1.618) + 1));
    }

    std::vector<T> m_items;
    int32_t m_size = 0;
    int32_t m_capacity = 0;
    int32_t m_writeIndex = 0;
    const bool m_growable;
};
