#include "foundation/threads/thread_event.h"

#include <chrono>

void TThreadEvent::wait()
{
    std::unique_lock lock(m_mutex);
    m_condition.wait(lock, [this] { return m_set; });
    if (m_autoReset)
        m_set = false;
}

bool TThreadEvent::waitFor(int64_t milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    Clock::time_point deadline = now;
    if (milliseconds > 0) {
        // Saturates at the clock's last point instead of wrapping round.
        const int64_t room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now).count();
        deadline = milliseconds >= room ? Clock::time_point::max() : now + std::chrono::milliseconds(milliseconds);
    }

    std::unique_lock lock(m_mutex);
    while (!m_set) {
        if (Clock::now() >= deadline)
            break;
        m_condition.wait_until(lock, deadline);
    }
    const bool result = m_set;
    if (result && m_autoReset)
        m_set = false;
    return result;
}

void TThreadEvent::set()
{
    setAndNotify(true);
}

void TThreadEvent::setOne()
{
    setAndNotify(false);
}

void TThreadEvent::setAndNotify(bool all)
{
    std::unique_lock lock(m_mutex);
    if (m_set)
        return;
    m_set = true;
    if (m_unlockBeforeNotify)
        lock.unlock();
    if (all)
        m_condition.notify_all();
    else
        m_condition.notify_one();
}

void TThreadEvent::reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool TThreadEvent::isSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}
