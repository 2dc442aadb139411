#pragma once

// A pointer to a polymorphic object that deletes it only when it owns it:
// the same slot holds either a borrowed object or one made for it alone.

#include <utility>

template<class T>
class TMaybeOwned
{
public:
    TMaybeOwned() noexcept = default;
    TMaybeOwned(T* object, bool owned) noexcept
        : m_object(object)
        , m_owned(owned)
    {
    }
    TMaybeOwned(TMaybeOwned&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
        , m_owned(std::exchange(other.m_owned, false))
    {
    }
    TMaybeOwned& operator=(TMaybeOwned&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_object = std::exchange(other.m_object, nullptr);
            m_owned = std::exchange(other.m_owned, false);
        }
        return *this;
    }
    TMaybeOwned(const TMaybeOwned&) = delete;
    TMaybeOwned& operator=(const TMaybeOwned&) = delete;
    ~TMaybeOwned() { reset(); }

    void reset() noexcept
    {
        if (m_owned)
            delete m_object;
        m_object = nullptr;
        m_owned = false;
    }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    bool owns() const noexcept { return m_owned; }

private:
    T* m_object = nullptr;
    bool m_owned = false;
};
