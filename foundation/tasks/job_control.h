#pragma once

// TJobControl: the block through which the list of background tasks pauses,
// resumes and cancels a running job. The controller sets the state; the job
// polls it, and while paused waits with waitWhilePaused(). The state is
// stored and the waiters are woken under the block's mutex, so a job that
// is about to wait cannot miss the wake-up of a resume or a cancel.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class TJobControl
{
public:
    enum EState : int32_t { Run = 1, Paused = 2, Cancel = 3 };

    explicit TJobControl(bool controllable = true)
        : m_controllable(controllable)
    {
    }
    TJobControl(const TJobControl&) = delete;
    TJobControl& operator=(const TJobControl&) = delete;

    // Controller side; nothing happens while the job is not controllable.
    void setRunning(bool run);
    void cancel();
    void setControllable(bool controllable) { m_controllable.store(controllable, std::memory_order_release); }
    bool isControllable() const { return m_controllable.load(std::memory_order_acquire); }

    // Whatever the controllable flag says.
    bool isPaused() const { return state() == Paused; }
    bool isCancelled() const { return state() == Cancel; }
    EState state() const { return EState(m_state.load(std::memory_order_acquire)); }

    // Job side: returns at once unless paused; otherwise blocks until the job
    // is resumed or cancelled. Returns the state it leaves with.
    EState waitWhilePaused();

private:
    void store(EState state);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_controllable;
    std::atomic<int32_t> m_state{Run};
};
