#pragma once

// OrderQueue: the bounded lock-free queue through which threads that must
// not block (the montage streamer, video thumbnail workers, the audio
// objects' worker side) hand orders to the main thread. Many producers, any
// number of consumers; in this program the main thread is the one consumer.
//
// Each slot fills one 64-byte line: a turn counter, then the order. For a
// ticket t the slot is t % capacity and the lap t / capacity; the slot is
// free for the push of t when its turn is 2 * lap and full for the pop of t
// when it is 2 * lap + 1. Head and tail count the pushes and pops begun and
// lie on lines of their own, so producers and the consumer share no line.

#include "foundation/containers/any.h"

#include <atomic>
#include <cstdint>

class OrderQueue
{
public:
    static constexpr int kCacheLine = 64;

    // capacity <= 0 throws std::invalid_argument; no memory throws std::bad_alloc.
    explicit OrderQueue(int capacity);
    // Orders nobody took are destroyed here.
    ~OrderQueue();
    OrderQueue(const OrderQueue&) = delete;
    OrderQueue& operator=(const OrderQueue&) = delete;

    // real-time: no locks, no allocation
    // Moves order into the queue; false when the queue is full, and then
    // order is left as it was, so its owner may try again later.
    bool tryPush(TAny& order) noexcept;
    // real-time: no locks, no allocation
    // Moves the oldest order into out (which is reset first); false when
    // the queue is empty.
    bool tryPop(TAny& out) noexcept;

    int capacity() const noexcept { return m_capacity; }
    uint64_t pushesBegun() const noexcept { return m_head.load(std::memory_order_acquire); }
    uint64_t popsBegun() const noexcept { return m_tail.load(std::memory_order_acquire); }

private:
    struct alignas(kCacheLine) TSlot
    {
        std::atomic<uint64_t> turn{0};
        TAny order;
    };
    static_assert(sizeof(TSlot) == kCacheLine, "one slot per cache line");

    TSlot& slot(uint64_t ticket) const noexcept { return m_slots[ticket % uint64_t(m_capacity)]; }
    uint64_t lap(uint64_t ticket) const noexcept { return ticket / uint64_t(m_capacity); }

    const int m_capacity;
    TSlot* m_slots = nullptr;
    void* m_block = nullptr; // as allocated: capacity * 64 + 63 bytes
    alignas(kCacheLine) std::atomic<uint64_t> m_head{0};
    alignas(kCacheLine) std::atomic<uint64_t> m_tail{0};
};
