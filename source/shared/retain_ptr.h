#pragma once

// TRetainPtr holds one reference of an intrusively counted object. The
// object's class supplies retain() and a static release(T*); the release
// decides what the last reference does (delete, recycle into a pool, hand
// over to the main thread).

#include <cstddef>
#include <utility>

template<class T>
class TRetainPtr
{
public:
    TRetainPtr() noexcept = default;
    TRetainPtr(std::nullptr_t) noexcept {}
    explicit TRetainPtr(T* object) noexcept
        : m_object(object)
    {
        if (m_object)
            m_object->retain();
    }
    TRetainPtr(const TRetainPtr& other) noexcept
        : TRetainPtr(other.m_object)
    {
    }
    TRetainPtr(TRetainPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    template<class U>
    TRetainPtr(const TRetainPtr<U>& other) noexcept
        : TRetainPtr(static_cast<T*>(other.get()))
    {
    }
    template<class U>
    TRetainPtr(TRetainPtr<U>&& other) noexcept
        : m_object(other.detach())
    {
    }
    ~TRetainPtr() { releaseObject(m_object); }

    // Takes over a reference the caller already holds (no retain).
    static TRetainPtr adopt(T* object) noexcept
    {
        TRetainPtr result;
        result.m_object = object;
        return result;
    }
    // A new handle to the object that other holds.
    static TRetainPtr copyOut(const TRetainPtr& other) noexcept { return TRetainPtr(other); }

    TRetainPtr& operator=(const TRetainPtr& other) noexcept { return *this = other.m_object; }
    // The new object is stored before the old one is released, so a release
    // that reaches back into this handle sees the new state.
    TRetainPtr& operator=(TRetainPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(m_object, std::exchange(other.m_object, nullptr));
            releaseObject(old);
        }
        return *this;
    }
    TRetainPtr& operator=(T* object) noexcept
    {
        if (object != m_object) {
            if (object)
                object->retain();
            releaseObject(std::exchange(m_object, object));
        }
        return *this;
    }
    TRetainPtr& operator=(std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    void reset() noexcept { releaseObject(std::exchange(m_object, nullptr)); }
    // Gives up the reference without releasing it; the caller now owns it.
    [[nodiscard]] T* detach() noexcept { return std::exchange(m_object, nullptr); }
    void swap(TRetainPtr& other) noexcept { std::swap(m_object, other.m_object); }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    friend bool operator==(const TRetainPtr& a, const TRetainPtr& b) noexcept { return a.m_object == b.m_object; }
    friend bool operator==(const TRetainPtr& a, std::nullptr_t) noexcept { return a.m_object == nullptr; }

private:
    static void releaseObject(T* object) noexcept
    {
        if (object)
            T::release(object);
    }

    T* m_object = nullptr;
};

// What a factory returns when it hands over a new object; counts as
// TRetainPtr does.
template<class T>
class TStrictRetainPtr : public TRetainPtr<T>
{
public:
    using TRetainPtr<T>::TRetainPtr;
    TStrictRetainPtr(TRetainPtr<T>&& other) noexcept
        : TRetainPtr<T>(std::move(other))
    {
    }
};
