#pragma once

// TThreadEvent: an event that threads wait for, over a standard mutex and
// condition variable. A manual-reset event stays set until reset(); an
// auto-reset one is cleared again by the wait that it ends. Every operation
// holds the mutex for a few instructions only.

#include <condition_variable>
#include <cstdint>
#include <mutex>

// Aligned to a cache line, so that events used by different threads side by
// side (the synchronizers' three events) never share one.
class alignas(64) TThreadEvent
{
public:
    // unlockBeforeNotify: set() releases the mutex before waking the waiters,
    // so that a woken thread takes it at once.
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
    // Waits at most the given milliseconds (0 or less: does not wait) on the
    // steady clock, so changes of the wall clock do not shorten or stretch
    // the wait. Returns the state seen at the end; an auto-reset event that
    // returns true is cleared.
    bool waitFor(int64_t milliseconds);
    // Sets the event and wakes every waiter; an event that is already set
    // wakes nobody.
    void set();
    // Sets the event and wakes one waiter.
    void setOne();
    void reset();
    void setTo(bool state)
    {
        if (state)
            set();
        else
            reset();
    }
    bool isSet() const;

private:
    void setAndNotify(bool all);

    std::condition_variable m_condition;
    mutable std::mutex m_mutex;
    bool m_set;
    const bool m_autoReset;
    const bool m_unlockBeforeNotify;
};
