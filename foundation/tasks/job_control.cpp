#include "foundation/tasks/job_control.h"

void TJobControl::store(EState state)
{
    if (!isControllable())
        return;
    std::lock_guard lock(m_mutex);
    m_state.store(state, std::memory_order_release);
    m_wake.notify_all();
}

void TJobControl::setRunning(bool run)
{
    store(run ? Run : Paused);
}

void TJobControl::cancel()
{
    store(Cancel);
}

TJobControl::EState TJobControl::waitWhilePaused()
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return state() != Paused; });
    return state();
}
