#include "base/timer.h"

#include <QtCore/QObject>
#include <QtCore/QTimerEvent>

#include <algorithm>
#include <atomic>
#include <time.h>
#include <vector>

namespace Halvorn {

namespace {

std::atomic<bool> gTimersEnabled {true};

// The running timers of one thread, and the Qt object whose thread timers serve
// them. Made with the first timer, deleted with the last.
class TimerList : public QObject
{
public:
    void timerEvent(QTimerEvent* event) override
    {
        dispatching = true;
        Timer::dispatch(static_cast<std::uintptr_t>(event->timerId()));
        dispatching = false;
    }

    std::vector<Timer*> timers;
    bool dispatching = false;
};

thread_local TimerList* tTimerList = nullptr;

uint64 readTicks()
{
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<uint64>(now.tv_sec) * 1000u + static_cast<uint64>(now.tv_nsec) / 1000000u;
}

const uint64 gStartTick = readTicks();

std::uintptr_t startThreadTimer(Timer* timer, uint32 periodMs)
{
    if (!tTimerList)
        tTimerList = new TimerList;
    const int id = tTimerList->startTimer(static_cast<int>(std::min<uint32>(periodMs, 0x7FFFFFFF)));
    if (id <= 0) {
        if (tTimerList->timers.empty()) {
            delete tTimerList;
            tTimerList = nullptr;
        }
        return 0;
    }
    tTimerList->timers.push_back(timer);
    return static_cast<std::uintptr_t>(id);
}

} // namespace

Timer* Timer::create(ITimerCallback* callback, uint32 periodMs)
{
    auto* timer = new Timer(callback, periodMs);
    if (!timer->isRunning()) {
        timer->release();
        return nullptr;
    }
    return timer;
}

Timer::Timer(ITimerCallback* callback, uint32 periodMs) : callback(callback)
{
    timerId = startThreadTimer(this, periodMs);
}

Timer::~Timer()
{
    stop();
}

void Timer::stop()
{
    if (timerId == 0)
        return;
    TimerList* list = tTimerList;
    if (list) {
        list->killTimer(static_cast<int>(timerId));
        std::erase(list->timers, this);
        if (list->timers.empty()) {
            tTimerList = nullptr;
            // Not inside its own event handler: that runs until the dispatch returns.
            if (list->dispatching)
                list->deleteLater();
            else
                delete list;
        }
    }
    timerId = 0;
}

void Timer::dispatch(std::uintptr_t id)
{
    TimerList* list = tTimerList;
    if (!gTimersEnabled.load() || !list)
        return;
    for (Timer* timer : list->timers) {
        if (timer->timerId == id) {
            if (timer->callback)
                timer->callback->onTimer(timer);
            return;
        }
    }
}

bool Timer::hasTimerList()
{
    return tTimerList != nullptr;
}

void suspendTimers(bool& previous)
{
    previous = gTimersEnabled.exchange(false);
}

void restoreTimers(const bool& previous)
{
    gTimersEnabled.store(previous);
}

uint64 systemTicks()
{
    return readTicks();
}

uint32 programTicks()
{
    return static_cast<uint32>(readTicks()) - static_cast<uint32>(gStartTick);
}

} // namespace Halvorn
