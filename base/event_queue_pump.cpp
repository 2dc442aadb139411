#include "base/event_queue_pump.h"

#include "base/event_queue.h"

namespace Halvorn {

EventQueuePump::EventQueuePump() : timer(Timer::create(this, kPeriodMs)) {}

EventQueuePump::~EventQueuePump()
{
    if (timer)
        timer->release();
}

void EventQueuePump::onTimer(Timer* /*timer*/)
{
    pump(true);
}

void EventQueuePump::pump(bool process)
{
    if (!isHeld && process)
        globalEventQueue().processAll();
}

} // namespace Halvorn
