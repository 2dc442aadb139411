#include "source/app/order_queue.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>

OrderQueue::OrderQueue(int capacity)
    : m_capacity(capacity)
{
    if (capacity <= 0)
        throw std::invalid_argument("OrderQueue: the capacity must be positive");
    std::size_t bytes = std::size_t(capacity) * kCacheLine + (kCacheLine - 1);
    m_block = std::malloc(bytes);
    if (!m_block)
        throw std::bad_alloc();
    void* aligned = m_block;
    std::align(kCacheLine, std::size_t(capacity) * kCacheLine, aligned, bytes);
    m_slots = static_cast<TSlot*>(aligned);
    for (int i = 0; i < capacity; ++i)
        new (&m_slots[i]) TSlot;
}

OrderQueue::~OrderQueue()
{
    for (int i = 0; i < m_capacity; ++i) {
        // An odd turn: pushed and never popped.
        if (m_slots[i].turn.load(std::memory_order_acquire) % 2 == 1)
            m_slots[i].order.reset();
        m_slots[i].~TSlot();
    }
    std::free(m_block);
}

bool OrderQueue::tryPush(TAny& order) noexcept
{
    uint64_t head = m_head.load(std::memory_order_acquire);
    for (;;) {
        TSlot& target = slot(head);
        if (target.turn.load(std::memory_order_acquire) == 2 * lap(head)) {
            if (m_head.compare_exchange_weak(head, head + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
                target.order = std::move(order);
                target.turn.store(2 * lap(head) + 1, std::memory_order_release);
                return true;
            }
            // head now holds the value another producer left.
        } else {
            const uint64_t previous = head;
            head = m_head.load(std::memory_order_acquire);
            if (head == previous)
                return false;
        }
    }
}

bool OrderQueue::tryPop(TAny& out) noexcept
{
    out.reset();
    uint64_t tail = m_tail.load(std::memory_order_acquire);
    for (;;) {
        TSlot& source = slot(tail);
        if (source.turn.load(std::memory_order_acquire) == 2 * lap(tail) + 1) {
            if (m_tail.compare_exchange_weak(tail, tail + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
                out = std::move(source.order);
                source.order.reset();
                source.turn.store(2 * lap(tail) + 2, std::memory_order_release);
                return true;
            }
        } else {
            const uint64_t previous = tail;
            tail = m_tail.load(std::memory_order_acquire);
            if (tail == previous)
                return false;
        }
    }
}
