#pragma once

// TThreadEvent: an event that threads wait for, over a standard mutex and
// condition variable. A manual-reset event stays set until reset(); an
// auto-reset one is cleared again by the wait that it ends.

#include <condition_variable>
#include <mutex>

class TThreadEvent
{
public:
    // unlockBeforeNotify: set() releases the mutex before waking the waiters.
    TThreadEvent(bool initiallySet, bool autoReset, bool unlockBeforeNotify)
        : m_set(initiallySet)
        , m_autoReset(autoReset)
        , m_unlockBeforeNotify(unlockBeforeNotify)
    {
    }
    TThreadEvent(const TThreadEvent&) = delete;
    TThreadEvent& operator=(const TThreadEvent&) = delete;

    // Blocks until the event is set.
    void wait();
    // Sets the event and wakes every waiter.
    void set();
    void reset();
    bool isSet() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_set;
    const bool m_autoReset;
    const bool m_unlockBeforeNotify;
};
