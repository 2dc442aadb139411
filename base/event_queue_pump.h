#pragma once

#include "base/timer.h"

namespace Halvorn {

// Runs the process-wide event queue on the thread that creates the pump, every
// 120 ms from a timer of that thread, unless the pump is held.
class EventQueuePump : public ITimerCallback
{
public:
    static constexpr uint32 kPeriodMs = 120;

    EventQueuePump();
    ~EventQueuePump() override;

    EventQueuePump(const EventQueuePump&) = delete;
    EventQueuePump& operator=(const EventQueuePump&) = delete;

    void onTimer(Timer* timer) override;
    // Runs the queue now when `process` is true and the pump is not held.
    void pump(bool process);

    void setHeld(bool held) { isHeld = held; }
    bool hasTimer() const { return timer != nullptr; }

private:
    Timer* timer = nullptr;
    bool isHeld = false;
};

} // namespace Halvorn
