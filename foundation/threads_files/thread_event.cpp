#include "foundation/threads_files/thread_event.h"

void TThreadEvent::wait()
{
    std::unique_lock lock(m_mutex);
    m_condition.wait(lock, [this] { return m_set; });
    if (m_autoReset)
        m_set = false;
}

void TThreadEvent::set()
{
    std::unique_lock lock(m_mutex);
    m_set = true;
    if (m_unlockBeforeNotify)
        lock.unlock();
    m_condition.notify_all();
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
