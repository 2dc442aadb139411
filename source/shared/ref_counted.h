#pragma once

// Reference counts that live inside the counted object. A new object counts
// 0; the first TRetainPtr that takes it makes it 1, and the release that
// takes the count from 1 to 0 deletes the object through its own (virtual)
// destructor, so the base needs no virtual table of its own.

#include <atomic>
#include <cstdint>

// For objects that threads share: every change is one locked
// read-modify-write with full ordering.
class TAtomicReferenceCounter
{
public:
    void increment() noexcept { m_value.fetch_add(1); }
    // Returns the value before the decrement.
    int32_t decrement() noexcept { return m_value.fetch_sub(1); }
    int32_t value() const noexcept { return m_value.load(); }

private:
    std::atomic<int32_t> m_value{0};
};

// For objects that one thread builds and uses.
class TNonAtomicCounter
{
public:
    void increment() noexcept { ++m_value; }
    int32_t decrement() noexcept { return m_value--; }
    int32_t value() const noexcept { return m_value; }

private:
    int32_t m_value = 0;
};

template<class Counter = TAtomicReferenceCounter>
class TRefCounted
{
public:
    void retain() const noexcept { m_counter.increment(); }

    // Drops one reference; the release that takes the count from 1 to 0
    // deletes the object. Nothing for null.
    template<class T>
    static void release(T* object) noexcept
    {
        if (object == nullptr)
            return;
        if (static_cast<const TRefCounted*>(object)->m_counter.decrement() == 1)
            delete object;
    }

    int32_t referenceCount() const noexcept { return m_counter.value(); }

protected:
    TRefCounted() noexcept = default;
    // A copy is a new object: it starts unowned.
    TRefCounted(const TRefCounted&) noexcept {}
    TRefCounted& operator=(const TRefCounted&) noexcept { return *this; }
    ~TRefCounted() = default;

private:
    mutable Counter m_counter;
};
