#include "source/audio_io/streaming/block_count_signal.h"

void TBlockCountSignal::publish(int64_t count) noexcept
{
    m_published.store(count, std::memory_order_seq_cst);
    // Pairs with the waiter's fence: either it sees the count or we see it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_waiters.load(std::memory_order_seq_cst) != 0) {
        m_wake.fetch_add(1, std::memory_order_release);
        m_wake.notify_all();
    }
}

void TBlockCountSignal::stop() noexcept
{
    m_stopped.store(true);
    m_wake.fetch_add(1, std::memory_order_release);
    m_wake.notify_all();
}

template <typename Done>
bool TBlockCountSignal::waitUntil(Done done)
{
    for (;;) {
        const uint32_t sequence = m_wake.load(std::memory_order_acquire);
        if (m_stopped.load())
            return true;
        if (done())
            return false;
        m_waiters.fetch_add(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (!m_stopped.load() && !done())
            m_wake.wait(sequence, std::memory_order_acquire);
        m_waiters.fetch_sub(1, std::memory_order_seq_cst);
    }
}

bool TBlockCountSignal::waitForCountAbove(int64_t count)
{
    return waitUntil([this, count] { return m_published.load(std::memory_order_seq_cst) > count; });
}

bool TBlockCountSignal::waitForRoom()
{
    return waitUntil([this] { return m_ring.size() < m_ring.capacity(); });
}
