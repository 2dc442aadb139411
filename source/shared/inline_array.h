#pragma once

// TInlineArray<T, N>: up to N items inside the object; beyond that the items
// move to a malloc block of exactly the room asked for (no growth factor).
// Invariant: capacity is N exactly while the items live in the inline
// storage. Items are relocated by a plain byte copy, so T must be trivially
// relocatable (see TFlexVector). One thread at a time; no index is checked.

#include "source/shared/flex_vector.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <utility>

template <typename T, int N>
class TInlineArray
{
    static_assert(N > 0, "an inline array needs inline room");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    TInlineArray() noexcept : m_items(inlineItems()), m_count(0), m_capacity(N) {}

    // From a QList, another array or any range of items.
    template <typename Range, typename = decltype(std::begin(std::declval<const Range&>()))>
    explicit TInlineArray(const Range& range) : TInlineArray()
    {
        assign(std::begin(range), std::end(range));
    }
    TInlineArray(std::initializer_list<T> items) : TInlineArray() { assign(items.begin(), items.end()); }
    TInlineArray(const TInlineArray& other) : TInlineArray() { assign(other.begin(), other.end()); }
    TInlineArray(TInlineArray&& other) noexcept : TInlineArray() { swap(other); }

    ~TInlineArray()
    {
        destroyItems();
        if (m_capacity > N)
            std::free(m_items);
    }

    TInlineArray& operator=(const TInlineArray& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }

    // The source ends up empty and inline, ready for reuse.
    TInlineArray& operator=(TInlineArray&& other) noexcept
    {
        if (this == &other)
            return *this;
        destroyItems();
        m_count = 0;
        if (m_capacity > N)
            std::free(m_items);
        m_items = inlineItems();
        m_capacity = N;
        swap(other);
        return *this;
    }

    T* data() noexcept { return m_items; }
    const T* data() const noexcept { return m_items; }
    int size() const noexcept { return m_count; }
    int capacity() const noexcept { return m_capacity; }
    bool isEmpty() const noexcept { return m_count == 0; }
    T& operator[](int i) noexcept { return m_items[i]; }
    const T& operator[](int i) const noexcept { return m_items[i]; }
    iterator begin() noexcept { return m_items; }
    iterator end() noexcept { return m_items + m_count; }
    const_iterator begin() const noexcept { return m_items; }
    const_iterator end() const noexcept { return m_items + m_count; }

    // Exactly k items of room when growing; never shrinks.
    void reserve(int k)
    {
        if (m_capacity >= k)
            return;
        T* items = static_cast<T*>(AllocateItems(k, sizeof(T)));
        if (m_count != 0)
            std::memcpy(static_cast<void*>(items), static_cast<const void*>(m_items), std::size_t(m_count) * sizeof(T));
        if (m_capacity > N)
            std::free(m_items);
        m_items = items;
        m_capacity = k;
    }

    template <typename Iterator>
    void assign(Iterator first, Iterator last)
    {
        destroyItems();
        m_count = 0;
        reserve(int(std::distance(first, last)));
        for (; first != last; ++first) {
            ::new (static_cast<void*>(m_items + m_count)) T(*first);
            ++m_count;
        }
    }

    T& append(const T& item)
    {
        if (m_count < m_capacity) {
            ::new (static_cast<void*>(m_items + m_count)) T(item);
            return m_items[m_count++];
        }
        T copy(item); // item may live in the storage that reserve moves
        reserve(m_count + 1);
        ::new (static_cast<void*>(m_items + m_count)) T(std::move(copy));
        return m_items[m_count++];
    }

    void clear() noexcept
    {
        destroyItems();
        m_count = 0;
    }

    // Inserts at index (0 to size), shifting the later items up by move.
    T& insert(int index, const T& item)
    {
        if (index >= m_count)
            return append(item);
        T copy(item); // item may be one of the items that move
        if (m_count == m_capacity)
            reserve(m_count + 1);
        ::new (static_cast<void*>(m_items + m_count)) T(std::move(m_items[m_count - 1]));
        ++m_count;
        for (int i = m_count - 2; i > index; --i)
            m_items[i] = std::move(m_items[i - 1]);
        m_items[index] = std::move(copy);
        return m_items[index];
    }

    // Erases the items first to last - 1: the later items move down by move
    // assignment and the surplus at the end is destroyed.
    void erase(int first, int last)
    {
        if (first >= last)
            return;
        const int removed = last - first;
        for (int i = last; i < m_count; ++i)
            m_items[i - removed] = std::move(m_items[i]);
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (int i = m_count - removed; i < m_count; ++i)
                m_items[i].~T();
        }
        m_count -= removed;
    }

    void swap(TInlineArray& other) noexcept
    {
        if (this == &other)
            return;
        const bool thisInline = m_capacity <= N;
        const bool otherInline = other.m_capacity <= N;
        if (thisInline && otherInline) {
            TInlineArray& longer = m_count >= other.m_count ? *this : other;
            TInlineArray& shorter = m_count >= other.m_count ? other : *this;
            const int common = shorter.m_count;
            for (int i = 0; i < common; ++i)
                std::swap(m_items[i], other.m_items[i]);
            const int surplus = longer.m_count - common;
            if (surplus > 0)
                std::memcpy(static_cast<void*>(shorter.m_items + common), static_cast<const void*>(longer.m_items + common),
                            std::size_t(surplus) * sizeof(T));
            std::swap(m_count, other.m_count);
        } else if (!thisInline && !otherInline) {
            std::swap(m_items, other.m_items);
            std::swap(m_count, other.m_count);
            std::swap(m_capacity, other.m_capacity);
        } else {
            TInlineArray& inlineSide = thisInline ? *this : other;
            TInlineArray& heapSide = thisInline ? other : *this;
            if (inlineSide.m_count != 0)
                std::memcpy(static_cast<void*>(heapSide.inlineItems()), static_cast<const void*>(inlineSide.m_items),
                            std::size_t(inlineSide.m_count) * sizeof(T));
            inlineSide.m_items = heapSide.m_items;
            heapSide.m_items = heapSide.inlineItems();
            std::swap(m_count, other.m_count);
            std::swap(m_capacity, other.m_capacity);
        }
    }

private:
    T* inlineItems() noexcept { return reinterpret_cast<T*>(m_inline); }

    void destroyItems() noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (int i = 0; i < m_count; ++i)
                m_items[i].~T();
        }
    }

    T* m_items;
    std::int32_t m_count;
    std::int32_t m_capacity;
    alignas(T) unsigned char m_inline[N * sizeof(T)];
};
