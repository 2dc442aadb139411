#pragma once

// A bounded single-producer single-consumer ring between the playback queue
// thread and the device thread: capacity + 1 slots, indices published with
// release stores on cache lines of their own. A push into a full ring fails
// and leaves the value with the caller. Resizing and clearing happen only
// while neither side runs.

#include <atomic>
#include <cstdint>
#include <vector>

template <class T>
class TContainerRing
{
public:
    explicit TContainerRing(int32_t capacity) { resize(capacity); }
    TContainerRing(const TContainerRing&) = delete;
    TContainerRing& operator=(const TContainerRing&) = delete;

    // Drops what the ring holds. Neither side may run.
    void resize(int32_t capacity)
    {
        std::vector<T> fresh(static_cast<std::size_t>(capacity > 0 ? capacity + 1 : 2));
        m_values.swap(fresh);
        m_read.store(0);
        m_write.store(0);
    }
    void clear()
    {
        T value;
        while (pop(value))
            value = T();
    }

    int32_t capacity() const noexcept { return int32_t(m_values.size()) - 1; }
    // Exact for the calling side's own view; the other side may change it at once.
    int32_t size() const noexcept
    {
        const int32_t count = m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire);
        return count >= 0 ? count : count + int32_t(m_values.size());
    }
    bool isEmpty() const noexcept { return size() == 0; }

    // Producer. real-time: no locks, no allocation
    bool push(T&& value) noexcept
    {
        const int32_t write = m_write.load(std::memory_order_relaxed);
        const int32_t next = write + 1 == int32_t(m_values.size()) ? 0 : write + 1;
        if (next == m_read.load(std::memory_order_acquire))
            return false;
        m_values[std::size_t(write)] = std::move(value);
        m_write.store(next, std::memory_order_release);
        return true;
    }
    // Consumer. real-time: no locks, no allocation
    bool pop(T& value) noexcept
    {
        const int32_t read = m_read.load(std::memory_order_relaxed);
        if (read == m_write.load(std::memory_order_acquire))
            return false;
        value = std::move(m_values[std::size_t(read)]);
        m_read.store(read + 1 == int32_t(m_values.size()) ? 0 : read + 1, std::memory_order_release);
        return true;
    }
    // Consumer: the oldest value without taking it; null when empty.
    const T* front() const noexcept
    {
        const int32_t read = m_read.load(std::memory_order_relaxed);
        if (read == m_write.load(std::memory_order_acquire))
            return nullptr;
        return &m_values[std::size_t(read)];
    }

private:
    std::vector<T> m_values;
    alignas(64) std::atomic<int32_t> m_write{0};
    alignas(64) std::atomic<int32_t> m_read{0};
};
