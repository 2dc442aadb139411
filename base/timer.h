#pragma once

#include "base/object.h"

#include <cstdint>

namespace Halvorn {

class Timer;

class ITimerCallback
{
public:
    virtual ~ITimerCallback() = default;
    virtual void onTimer(Timer* timer) = 0;
};

// A periodic timer of the thread that creates it: the callback runs on that
// thread while it runs its event loop. Timers and their list belong to that
// thread. The owner ends a timer by releasing it; a stopped timer stays stopped.
class Timer : public FObject
{
public:
    // A running timer (count 1), or null when the thread cannot have timers.
    static Timer* create(ITimerCallback* callback, uint32 periodMs);
    // In place: when the timer cannot start it stays stopped.
    Timer(ITimerCallback* callback, uint32 periodMs);
    ~Timer() override;

    virtual void stop();

    bool isRunning() const { return timerId != 0; }
    ITimerCallback* getCallback() const { return callback; }

    // Called with a running timer's id when its period is due (the timer thread).
    static void dispatch(std::uintptr_t id);
    // Whether the calling thread has running timers (and so a timer list).
    static bool hasTimerList();

private:
    std::uintptr_t timerId = 0;
    ITimerCallback* callback;
};

// While suspended, due timer events are dropped, not queued.
void suspendTimers(bool& previous);
void restoreTimers(const bool& previous);

// Milliseconds since the system started.
uint64 systemTicks();
// Milliseconds since program start, wrapping after 2^32 ms.
uint32 programTicks();

} // namespace Halvorn
