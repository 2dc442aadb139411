#pragma once

// TOverwritingRing<T>: a ring of a fixed capacity whose push overwrites the
// oldest entry once it is full. Storage is made when the capacity is set, so
// pushes and pops never allocate (unless the ring grows on demand). One
// thread at a time; the owner locks where several threads use it.

#include <algorithm>
#include <cstdint>
#include <vector>

template <typename T>
class TOverwritingRing
{
public:
    explicit TOverwritingRing(int32_t capacity = 0, bool growOnDemand = false)
        : m_growOnDemand(growOnDemand)
    {
        setCapacity(capacity, true);
    }

    int32_t size() const noexcept { return m_size; }
    int32_t capacity() const noexcept { return int32_t(m_items.size()); }
    bool isEmpty() const noexcept { return m_size == 0; }
    bool isFull() const noexcept { return m_size == capacity(); }

    // Keeps the newest entries that fit, oldest first; with clear (or a
    // capacity of 0 or less) the ring is emptied.
    void setCapacity(int32_t newCapacity, bool clear)
    {
        newCapacity = std::max(newCapacity, 0);
        std::vector<T> items(static_cast<std::size_t>(newCapacity));
        int32_t kept = 0;
        if (!clear) {
            kept = std::min(m_size, newCapacity);
            for (int32_t i = 0; i < kept; ++i)
                items[std::size_t(i)] = std::move(at(m_size - kept + i));
        }
        m_items.swap(items);
        m_size = kept;
        m_writeIndex = newCapacity == 0 ? 0 : kept % newCapacity;
    }

    void clear() noexcept
    {
        m_size = 0;
        m_writeIndex = 0;
    }

    // Answers the size after the push.
    int32_t push(const T& value)
    {
        if (m_growOnDemand && isFull())
            setCapacity(capacity() + 1, false);
        if (capacity() == 0)
            return 0;
        m_items[std::size_t(m_writeIndex)] = value;
        if (++m_writeIndex == capacity())
            m_writeIndex = 0;
        if (m_size < capacity())
            ++m_size;
        return m_size;
    }

    // Entry i counted from the oldest (0) to the newest (size - 1).
    T& at(int32_t i) noexcept { return m_items[std::size_t(physical(i))]; }
    const T& at(int32_t i) const noexcept { return m_items[std::size_t(physical(i))]; }
    const T& oldest() const noexcept { return at(0); }
    const T& newest() const noexcept { return at(m_size - 1); }

    void dropOldest() noexcept
    {
        if (m_size > 0)
            --m_size;
        if (m_size == 0)
            m_writeIndex = 0;
    }

private:
    int32_t physical(int32_t i) const noexcept
    {
        const int32_t cap = capacity();
        int32_t index = (m_writeIndex - m_size + i) % cap;
        return index < 0 ? index + cap : index;
    }

    std::vector<T> m_items;
    int32_t m_size = 0;
    int32_t m_writeIndex = 0;
    bool m_growOnDemand;
};
