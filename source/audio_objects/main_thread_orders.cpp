#include "source/audio_objects/main_thread_orders.h"

#include <atomic>

namespace {

std::atomic<TMainThreadOrderSink> orderSink{nullptr};

} // namespace

void SetMainThreadOrderSink(TMainThreadOrderSink sink)
{
    orderSink.store(sink, std::memory_order_release);
}

TMainThreadOrderSink MainThreadOrderSink()
{
    return orderSink.load(std::memory_order_acquire);
}

// real-time: no locks, no allocation
bool PostMainThreadOrder(TAny& order) noexcept
{
    const TMainThreadOrderSink sink = MainThreadOrderSink();
    if (!sink) {
        order.reset();
        return true;
    }
    return sink(order);
}

// real-time: no locks, no allocation
void TPendingReleases::flush() noexcept
{
    while (m_count > 0) {
        if (!PostMainThreadOrder(m_orders[m_first]))
            return;
        m_first = (m_first + 1) % kCapacity;
        --m_count;
    }
}

// real-time: no locks, no allocation
void TPendingReleases::post(TAny&& order) noexcept
{
    flush();
    if (m_count == 0 && PostMainThreadOrder(order))
        return;
    if (m_count == kCapacity) {
        order.reset();
        ++m_releasedInPlace;
        return;
    }
    m_orders[(m_first + m_count) % kCapacity] = std::move(order);
    ++m_count;
}
