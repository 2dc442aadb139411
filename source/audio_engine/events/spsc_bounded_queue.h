#pragma once

// Bounded rings of values between threads without locks. A ring of capacity
// n has n + 1 slots (one always stays free), made up front: pushing and
// taking never allocate and never block. A full ring refuses a push and
// leaves the value with the caller.

#include "source/shared/aligned_allocation.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace LockFree {

// Exactly one producer thread and one consumer thread. Each side publishes
// its own index with release ordering after it filled or emptied the slot
// and reads the other side's with acquire ordering; the two indices live on
// cache lines of their own.
template <typename T>
class alignas(64) TSpScBoundedQueue
{
public:
    explicit TSpScBoundedQueue(int32_t capacity)
        : m_slotCount(capacity > 0 ? capacity + 1 : 1)
    {
        if (capacity > 0)
            m_slots = static_cast<T*>(AllocateAligned(sizeof(T) * std::size_t(m_slotCount), 64));
    }
    ~TSpScBoundedQueue()
    {
        clear();
        FreeAligned(m_slots);
    }
    TSpScBoundedQueue(const TSpScBoundedQueue&) = delete;
    TSpScBoundedQueue& operator=(const TSpScBoundedQueue&) = delete;

    static std::shared_ptr<TSpScBoundedQueue> create(int32_t capacity)
    {
        return std::make_shared<TSpScBoundedQueue>(capacity);
    }

    int32_t capacity() const noexcept { return m_slots ? m_slotCount - 1 : 0; }

    // Producer. real-time: no locks, no allocation
    bool push(T&& value) { return emplace(std::move(value)); }

    // Producer: builds the value in its slot. real-time: no locks, no allocation
    template <typename... Args>
    bool emplace(Args&&... args)
    {
        if (m_slots == nullptr)
            return false;
        const int32_t write = m_writeIndex.load(std::memory_order_relaxed);
        const int32_t next = write + 1 == m_slotCount ? 0 : write + 1;
        if (next == m_readIndex.load(std::memory_order_acquire))
            return false;
        ::new (static_cast<void*>(m_slots + write)) T(std::forward<Args>(args)...);
        m_writeIndex.store(next, std::memory_order_release);
        return true;
    }

    // Consumer: moves the oldest value out. real-time: no locks, no allocation
    bool pop(T& value)
    {
        const int32_t read = m_readIndex.load(std::memory_order_relaxed);
        if (read == m_writeIndex.load(std::memory_order_acquire))
            return false;
        T* slot = m_slots + read;
        value = std::move(*slot);
        slot->~T();
        m_readIndex.store(read + 1 == m_slotCount ? 0 : read + 1, std::memory_order_release);
        return true;
    }

    // Consumer: destroys every waiting value; answers how many.
    int32_t clear()
    {
        int32_t dropped = 0;
        int32_t read = m_readIndex.load(std::memory_order_relaxed);
        while (read != m_writeIndex.load(std::memory_order_acquire)) {
            m_slots[read].~T();
            read = read + 1 == m_slotCount ? 0 : read + 1;
            m_readIndex.store(read, std::memory_order_release);
            ++dropped;
        }
        return dropped;
    }

    // Consumer's view.
    bool isEmpty() const
    {
        return m_readIndex.load(std::memory_order_relaxed) == m_writeIndex.load(std::memory_order_acquire);
    }

private:
    int32_t m_slotCount;
    T* m_slots = nullptr;
    alignas(64) std::atomic<int32_t> m_writeIndex{0};
    alignas(64) std::atomic<int32_t> m_readIndex{0};
};

// Any number of producer threads and one consumer thread: each slot carries
// a sequence number that tells the producers whether it is free and the
// consumer whether it is filled.
template <typename T>
class alignas(64) TMpScBoundedQueue
{
public:
    explicit TMpScBoundedQueue(int32_t capacity)
        : m_capacity(capacity > 0 ? uint64_t(capacity) : 0)
    {
        if (m_capacity == 0)
            return;
        m_cells = static_cast<TCell*>(AllocateAligned(sizeof(TCell) * m_capacity, 64));
        if (m_cells == nullptr) {
            m_capacity = 0;
            return;
        }
        for (uint64_t i = 0; i < m_capacity; ++i)
            ::new (static_cast<void*>(m_cells + i)) TCell(i);
    }
    ~TMpScBoundedQueue()
    {
        clear();
        for (uint64_t i = 0; i < m_capacity; ++i)
            m_cells[i].~TCell();
        FreeAligned(m_cells);
    }
    TMpScBoundedQueue(const TMpScBoundedQueue&) = delete;
    TMpScBoundedQueue& operator=(const TMpScBoundedQueue&) = delete;

    int32_t capacity() const noexcept { return int32_t(m_capacity); }

    // Any producer. real-time: no locks, no allocation
    template <typename... Args>
    bool emplace(Args&&... args)
    {
        if (m_capacity == 0)
            return false;
        uint64_t position = m_enqueue.load(std::memory_order_relaxed);
        TCell* cell = nullptr;
        for (;;) {
            cell = &m_cells[position % m_capacity];
            const uint64_t sequence = cell->sequence.load(std::memory_order_acquire);
            const int64_t difference = int64_t(sequence) - int64_t(position);
            if (difference == 0) {
                if (m_enqueue.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            } else if (difference < 0) {
                return false; // full
            } else {
                position = m_enqueue.load(std::memory_order_relaxed);
            }
        }
        ::new (static_cast<void*>(cell->storage)) T(std::forward<Args>(args)...);
        cell->sequence.store(position + 1, std::memory_order_release);
        return true;
    }
    bool push(T&& value) { return emplace(std::move(value)); }

    // The one consumer. real-time: no locks, no allocation
    bool pop(T& value)
    {
        if (m_capacity == 0)
            return false;
        TCell& cell = m_cells[m_dequeue % m_capacity];
        if (cell.sequence.load(std::memory_order_acquire) != m_dequeue + 1)
            return false;
        T* item = std::launder(reinterpret_cast<T*>(cell.storage));
        value = std::move(*item);
        item->~T();
        cell.sequence.store(m_dequeue + m_capacity, std::memory_order_release);
        ++m_dequeue;
        return true;
    }

    int32_t clear()
    {
        int32_t dropped = 0;
        T value{};
        while (pop(value)) {
            value = T{};
            ++dropped;
        }
        return dropped;
    }

private:
    struct TCell
    {
        explicit TCell(uint64_t position)
            : sequence(position)
        {
        }
        std::atomic<uint64_t> sequence;
        alignas(T) unsigned char storage[sizeof(T)];
    };

    TCell* m_cells = nullptr;
    uint64_t m_capacity;
    alignas(64) std::atomic<uint64_t> m_enqueue{0};
    alignas(64) uint64_t m_dequeue = 0; // the consumer's
};

} // namespace LockFree
