#pragma once

#include <utility>

namespace Halvorn {

// Holds one reference of a component object and gives it back when cleared,
// reassigned or destroyed.
template <class T>
class IPtr
{
public:
    IPtr() = default;
    // addReference false takes over a reference that was handed out.
    IPtr(T* object, bool addReference = true) : pointer(object)
    {
        if (pointer && addReference)
            pointer->addRef();
    }
    IPtr(const IPtr& other) : IPtr(other.pointer, true) {}
    IPtr(IPtr&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    ~IPtr() { reset(); }

    IPtr& operator=(const IPtr& other)
    {
        if (this != &other)
            reset(other.pointer, true);
        return *this;
    }
    IPtr& operator=(IPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            pointer = std::exchange(other.pointer, nullptr);
        }
        return *this;
    }

    void reset(T* object = nullptr, bool addReference = true)
    {
        if (object && addReference)
            object->addRef();
        T* old = std::exchange(pointer, object);
        if (old)
            old->release();
    }

    // Gives the reference to the caller.
    T* take() { return std::exchange(pointer, nullptr); }

    T* get() const { return pointer; }
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }

private:
    T* pointer = nullptr;
};

// Wraps a reference handed out by a creator.
template <class T>
IPtr<T> owned(T* object)
{
    return IPtr<T>(object, false);
}

} // namespace Halvorn
