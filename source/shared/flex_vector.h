#pragma once

// TFlexVector: a growable array on malloc with golden-ratio growth.
// Items are relocated by a plain byte copy (on growth and swap), so T must
// be trivially relocatable: pointers, plain records, Qt's implicitly shared
// values. Items with a destructor are destroyed one by one before the
// buffer is freed. One thread at a time; no index is checked.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// std::bad_alloc with the program's message.
class TBadAllocation : public std::bad_alloc
{
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

[[noreturn]] inline void ThrowBadAllocation()
{
    throw TBadAllocation();
}

// malloc of count items of itemSize bytes; throws on failure or when the
// byte count does not fit.
inline void* AllocateItems(std::int64_t count, std::size_t itemSize)
{
    if (count < 0 || (itemSize != 0 && std::uint64_t(count) > SIZE_MAX / itemSize))
        ThrowBadAllocation();
    const std::size_t bytes = std::size_t(count) * itemSize;
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (!block)
        ThrowBadAllocation();
    return block;
}

// The compile-time features shared by every vector of the program.
struct TVectorFeatures
{
    enum class ERefCount { None, Atomic };
    enum class EGrowPolicy { GoldenRatio, Exact };
    static constexpr ERefCount refCount = ERefCount::None;
    static constexpr EGrowPolicy growPolicy = EGrowPolicy::GoldenRatio;
};

template <typename T, typename Features = TVectorFeatures>
class TFlexVector
{
public:
    using value_type = T;
    using size_type = std::int64_t;
    using iterator = T*;
    using const_iterator = const T*;

    TFlexVector() noexcept = default;

    // The copy gets exactly size items of room.
    TFlexVector(const TFlexVector& other)
    {
        if (other.m_size == 0)
            return;
        m_items = allocate(other.m_size);
        m_capacity = other.m_size;
        for (size_type i = 0; i < other.m_size; ++i) {
            ::new (static_cast<void*>(m_items + i)) T(other.m_items[i]);
            ++m_size; // counted one by one, so a throwing copy leaves a destructible vector
        }
    }

    TFlexVector(TFlexVector&& other) noexcept
        : m_items(std::exchange(other.m_items, nullptr))
        , m_size(std::exchange(other.m_size, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
    {}

    TFlexVector& operator=(const TFlexVector& other)
    {
        if (this != &other) {
            TFlexVector copy(other);
            swap(copy);
        }
        return *this;
    }

    TFlexVector& operator=(TFlexVector&& other) noexcept
    {
        if (this != &other) {
            TFlexVector taken(std::move(other));
            swap(taken);
        }
        return *this;
    }

    ~TFlexVector()
    {
        destroyItems();
        if (m_items)
            std::free(m_items);
    }

    T* data() noexcept { return m_items; }
    const T* data() const noexcept { return m_items; }
    size_type size() const noexcept { return m_size; }
    size_type capacity() const noexcept { return m_capacity; }
    bool isEmpty() const noexcept { return m_size == 0; }
    T& operator[](size_type i) noexcept { return m_items[i]; }
    const T& operator[](size_type i) const noexcept { return m_items[i]; }
    iterator begin() noexcept { return m_items; }
    iterator end() noexcept { return m_items + m_size; }
    const_iterator begin() const noexcept { return m_items; }
    const_iterator end() const noexcept { return m_items + m_size; }

    template <typename... Args>
    T& emplaceBack(Args&&... args)
    {
        if (m_size < m_capacity) {
            T* item = ::new (static_cast<void*>(m_items + m_size)) T(std::forward<Args>(args)...);
            ++m_size;
            return *item;
        }
        return emplaceBackSlow(std::forward<Args>(args)...);
    }

    // Reserves by the growth policy: the largest of 8, requested and
    // oldCapacity x golden ratio (plus one when that does not grow).
    void grow(size_type requested, size_type oldCapacity) { reserve(grownCapacity(requested, oldCapacity)); }

    static size_type grownCapacity(size_type requested, size_type oldCapacity) noexcept
    {
        const size_type floor = requested > 8 ? requested : 8;
        const double scaled = double(oldCapacity) * 1.61803398874989;
        std::uint64_t g;
        constexpr double kTwo63 = 9223372036854775808.0;
        if (scaled >= kTwo63)
            g = std::uint64_t(scaled - kTwo63) + (std::uint64_t(1) << 63);
        else
            g = scaled > 0 ? std::uint64_t(scaled) : 0;
        if (std::int64_t(g) <= oldCapacity) // only for old capacities 0 and 1
            ++g;
        return std::int64_t(g) > floor ? std::int64_t(g) : floor;
    }

    // Exactly n items of room when growing; never shrinks.
    void reserve(size_type n)
    {
        if (m_capacity >= n)
            return;
        T* items = allocate(n);
        const size_type count = m_size < n ? m_size : n; // always m_size; tells the compiler it fits
        if (count != 0)
            std::memcpy(static_cast<void*>(items), static_cast<const void*>(m_items), std::size_t(count) * sizeof(T));
        if (m_items)
            std::free(m_items);
        m_items = items;
        m_capacity = n;
    }

    static T* allocate(size_type n) { return static_cast<T*>(AllocateItems(n, sizeof(T))); }

    void swap(TFlexVector& other) noexcept
    {
        if (this == &other)
            return;
        std::swap(m_items, other.m_items);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    // Destroys the items and keeps the buffer.
    void clear() noexcept
    {
        destroyItems();
        m_size = 0;
    }

    void removeLast() noexcept
    {
        --m_size;
        if constexpr (!std::is_trivially_destructible_v<T>)
            m_items[m_size].~T();
    }

private:
    template <typename... Args>
    T& emplaceBackSlow(Args&&... args)
    {
        TFlexVector grown;
        grown.grow(m_size + 1, m_capacity);
        // Built before the old items move: the argument may be one of them.
        ::new (static_cast<void*>(grown.m_items + m_size)) T(std::forward<Args>(args)...);
        if (m_size != 0)
            std::memcpy(static_cast<void*>(grown.m_items), static_cast<const void*>(m_items), std::size_t(m_size) * sizeof(T));
        grown.m_size = m_size + 1;
        m_size = 0;
        swap(grown);
        return m_items[m_size - 1];
    }

    void destroyItems() noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (size_type i = 0; i < m_size; ++i)
                m_items[i].~T();
        }
    }

    T* m_items = nullptr;
    size_type m_size = 0;
    size_type m_capacity = 0;
};
