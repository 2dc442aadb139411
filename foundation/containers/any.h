#pragma once

// TAny: a holder of one value of any copyable type. Values of up to 24 bytes
// whose move cannot throw live in the holder itself; larger ones live on the
// heap and the holder keeps the pointer. Each stored type has one table of
// operations; an empty holder has none. Commands of the queue threads, log
// entry values, typed orders and the archive's scope stack travel in it.
// One thread at a time.

#include <cstddef>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace AnyDetail {
template <typename T>
inline constexpr bool isInPlaceType = false;
template <typename T>
inline constexpr bool isInPlaceType<std::in_place_type_t<T>> = true;
} // namespace AnyDetail

class TAny
{
public:
    static constexpr std::size_t kInlineSize = 24;

    // One per stored type, entries in this order.
    struct TOperations
    {
        const std::type_info* type;
        void (*copy)(const TAny& source, TAny& target); // target is empty
        void (*move)(TAny& source, TAny& target) noexcept; // target is empty; the source value is destroyed
        void (*swap)(TAny& a, TAny& b) noexcept; // both hold this type
        void (*destroy)(TAny& holder) noexcept;
    };

    TAny() noexcept = default;

    template <typename T, typename V = std::decay_t<T>,
              typename = std::enable_if_t<!std::is_same_v<V, TAny> && !AnyDetail::isInPlaceType<V>>>
    TAny(T&& value)
    {
        construct<V>(std::forward<T>(value));
    }

    template <typename T, typename... Args>
    explicit TAny(std::in_place_type_t<T>, Args&&... args)
    {
        construct<T>(std::forward<Args>(args)...);
    }

    TAny(const TAny& other)
    {
        if (other.m_ops)
            other.m_ops->copy(other, *this);
    }

    TAny(TAny&& other) noexcept { takeFrom(other); }

    ~TAny() { reset(); }

    // Copy into a temporary, swap, let the temporary destroy the old value:
    // a throwing copy leaves this holder unchanged.
    TAny& operator=(const TAny& other)
    {
        if (this != &other) {
            TAny temporary(other);
            swap(temporary);
        }
        return *this;
    }

    TAny& operator=(TAny&& other) noexcept
    {
        if (this != &other) {
            TAny temporary(std::move(other));
            swap(temporary);
        }
        return *this;
    }

    template <typename T, typename V = std::decay_t<T>, typename = std::enable_if_t<!std::is_same_v<V, TAny>>>
    TAny& operator=(T&& value)
    {
        TAny temporary(std::forward<T>(value));
        swap(temporary);
        return *this;
    }

    // Replaces the value with a T built from args.
    template <typename T, typename... Args>
    T& emplace(Args&&... args)
    {
        reset();
        construct<T>(std::forward<Args>(args)...);
        return *get<T>();
    }

    void swap(TAny& other) noexcept
    {
        if (this == &other)
            return;
        if (m_ops && m_ops == other.m_ops) {
            m_ops->swap(*this, other);
            return;
        }
        TAny temporary(std::move(other));
        other.takeFrom(*this);
        takeFrom(temporary);
    }

    friend void swap(TAny& a, TAny& b) noexcept { a.swap(b); }

    void reset() noexcept
    {
        if (m_ops) {
            const TOperations* ops = m_ops;
            m_ops = nullptr;
            ops->destroy(*this);
        }
    }

    bool hasValue() const noexcept { return m_ops != nullptr; }
    bool isEmpty() const noexcept { return m_ops == nullptr; }

    // typeid(void) for an empty holder.
    const std::type_info& type() const noexcept { return m_ops ? *m_ops->type : typeid(void); }
    const TOperations* operations() const noexcept { return m_ops; }

    template <typename T>
    bool holds() const noexcept
    {
        return m_ops && (m_ops == &operationsOf<T>() || *m_ops->type == typeid(T));
    }

    // The stored value, or null when the holder carries another type.
    template <typename T>
    T* get() noexcept
    {
        return holds<T>() ? address<T>() : nullptr;
    }
    template <typename T>
    const T* get() const noexcept
    {
        return holds<T>() ? const_cast<TAny*>(this)->address<T>() : nullptr;
    }

    // Whether a T is kept inside the holder rather than on the heap.
    template <typename T>
    static constexpr bool isInline() noexcept
    {
        return sizeof(T) <= kInlineSize && alignof(T) <= alignof(void*) && std::is_nothrow_move_constructible_v<T>;
    }

private:
    template <typename T>
    static const TOperations& operationsOf() noexcept;

    template <typename T>
    T* address() noexcept
    {
        if constexpr (isInline<T>())
            return std::launder(reinterpret_cast<T*>(m_storage));
        else
            return *reinterpret_cast<T**>(m_storage);
    }

    template <typename T, typename... Args>
    void construct(Args&&... args)
    {
        static_assert(std::is_copy_constructible_v<T>, "TAny holds copyable values only");
        static_assert(!std::is_reference_v<T> && !std::is_array_v<T> && !std::is_void_v<T>);
        if constexpr (isInline<T>())
            ::new (static_cast<void*>(m_storage)) T(std::forward<Args>(args)...);
        else
            *reinterpret_cast<T**>(m_storage) = new T(std::forward<Args>(args)...);
        m_ops = &operationsOf<T>();
    }

    // This holder must be empty.
    void takeFrom(TAny& source) noexcept
    {
        if (source.m_ops) {
            const TOperations* ops = source.m_ops;
            source.m_ops = nullptr;
            ops->move(source, *this);
        }
    }

    template <typename T>
    struct TTable
    {
        static void copy(const TAny& source, TAny& target)
        {
            target.construct<T>(*const_cast<TAny&>(source).address<T>());
        }
        static void move(TAny& source, TAny& target) noexcept
        {
            if constexpr (isInline<T>()) {
                T* value = source.address<T>();
                ::new (static_cast<void*>(target.m_storage)) T(std::move(*value));
                value->~T();
            } else {
                *reinterpret_cast<T**>(target.m_storage) = source.address<T>();
            }
            target.m_ops = &operationsOf<T>();
        }
        static void swap(TAny& a, TAny& b) noexcept
        {
            if constexpr (isInline<T>()) {
                if constexpr (std::is_nothrow_swappable_v<T>) {
                    using std::swap;
                    swap(*a.address<T>(), *b.address<T>());
                } else {
                    T temporary(std::move(*a.address<T>()));
                    a.address<T>()->~T();
                    ::new (static_cast<void*>(a.m_storage)) T(std::move(*b.address<T>()));
                    b.address<T>()->~T();
                    ::new (static_cast<void*>(b.m_storage)) T(std::move(temporary));
                }
            } else {
                std::swap(*reinterpret_cast<T**>(a.m_storage), *reinterpret_cast<T**>(b.m_storage));
            }
        }
        static void destroy(TAny& holder) noexcept
        {
            if constexpr (isInline<T>())
                holder.address<T>()->~T();
            else
                delete holder.address<T>();
        }
        static constexpr TOperations operations{&typeid(T), &copy, &move, &swap, &destroy};
    };

    alignas(void*) unsigned char m_storage[kInlineSize];
    const TOperations* m_ops = nullptr;
};

template <typename T>
const TAny::TOperations& TAny::operationsOf() noexcept
{
    return TTable<T>::operations;
}
