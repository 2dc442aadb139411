#include "foundation/tasks/reusable_task.h"

#include <QtCore/QThread>

ATask* AReusableTask::done()
{
    m_owner->giveBack(this);
    return nullptr;
}

TReusableTaskPool::~TReusableTaskPool()
{
    for (AReusableTask* task : m_free)
        delete task;
}

void TReusableTaskPool::add(AReusableTask* task)
{
    std::lock_guard lock(m_mutex);
    m_free.emplaceBack(task);
    ++m_total;
}

void TReusableTaskPool::registerTask()
{
    std::lock_guard lock(m_mutex);
    ++m_total;
}

void TReusableTaskPool::giveBack(AReusableTask* task)
{
    // Woken under the lock: once the task is back, the owner may see every
    // task returned and delete the pool.
    std::lock_guard lock(m_mutex);
    const bool wasEmpty = m_free.isEmpty();
    m_free.emplaceBack(task);
    if (wasEmpty)
        m_condition.notify_one();
}

AReusableTask* TReusableTaskPool::tryTake()
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || m_free.isEmpty())
        return nullptr;
    AReusableTask* task = m_free[m_free.size() - 1];
    m_free.removeLast();
    return task;
}

AReusableTask* TReusableTaskPool::take(TReusableTaskWaitHook hook)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (isStopping())
            return nullptr;
        if (!m_free.isEmpty()) {
            AReusableTask* task = m_free[m_free.size() - 1];
            m_free.removeLast();
            return task;
        }
        ++m_waits;
        if (hook.function)
            hook.function(hook.userData);
        m_condition.wait(lock);
    }
}

void TReusableTaskPool::stop()
{
    // Set under the lock, so that a taker between its test and its wait
    // cannot miss the wake-up.
    std::lock_guard lock(m_mutex);
    m_stopping.store(true, std::memory_order_release);
    m_condition.notify_one();
}

void TReusableTaskPool::waitAllReturned()
{
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_free.size() == m_total)
                return;
        }
        QThread::msleep(1);
    }
}

int64_t TReusableTaskPool::waits()
{
    std::lock_guard lock(m_mutex);
    return m_waits;
}

int64_t TReusableTaskPool::total()
{
    std::lock_guard lock(m_mutex);
    return m_total;
}

int64_t TReusableTaskPool::freeCount()
{
    std::lock_guard lock(m_mutex);
    return m_free.size();
}
