#pragma once

// TMasterTimer: the one periodic heartbeat of the user interface. A single
// 10 ms Qt timer on the main thread serves eight observer groups, one per
// rate (100, 25, 20, 10, 5, 3, 2 and 1 per second), so that views, meters
// and animations need no timer of their own. It also keeps keyed delayed
// calls: "call this in n ms", where a later request with the same key
// replaces the earlier one.
//
// A group fires when its interval has passed since it last fired, at most
// once per tick; late ticks make it drift rather than catch up. During an
// urgent partial tick (while the application dispatches events) only the
// 100, 25 and 20 per second groups may fire. Ticks, groups and their
// observers belong to the main thread; callLater may be called from any
// thread, and its functions run on the main thread in the 20 per second step.

#include "foundation/events/subject.h"

#include <QtCore/QEvent>
#include <QtCore/QMutex>
#include <QtCore/QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimerEvent;

// now + delay, held at the 64-bit limits instead of wrapping round.
int64_t DueTime(int64_t now, int64_t delay);

class TMasterTimer : public QObject
{
public:
    static constexpr int kGroupCount = 8;

    // Not running until start().
    TMasterTimer();
    // Pending delayed calls are destroyed without being called.
    ~TMasterTimer() override;

    void start();
    // Kills the timer, runs every pending delayed call whatever its due
    // time, and drops what is left.
    void stop();
    bool isRunning() const { return m_timerId.load(std::memory_order_acquire) != 0; }

    // The group of a rate: 100, 25, 20, 10, 5, 3 and 2 have groups of their
    // own; any other rate gets the once-a-second group.
    TSubject<void()>& rateGroup(int rate);
    static int groupIndexForRate(int rate);
    static int64_t groupInterval(int group);

    // Calls function on the main thread once delay ms have passed, in the
    // 20 per second step. Replaces a pending call with the same key. Dropped
    // (never called) while the timer is not running. Any thread.
    void callLater(std::function<void()> function, int64_t delay, uint64_t key);
    // Calls, in key order, every delayed call due at now (ms on the timer's
    // clock). A call may request another, even with its own key.
    void runDueCalls(int64_t now);
    int pendingCallCount();

    // One tick in which only the 100, 25 and 20 per second groups may fire.
    void tickUrgentOnly();
    // Posted by the application: runs a tick when 50 ms have passed since
    // the last one.
    static QEvent::Type tickEventType();

    // Set by the plug-in host while a plug-in's parameter gesture is open:
    // the 10 per second step then processes pending events (not user input).
    void setPumpEventsDuringTicks(bool pump) { m_pumpEventsDuringTicks = pump; }
    bool pumpEventsDuringTicks() const { return m_pumpEventsDuringTicks; }

    bool hasTicked() const { return m_hasTicked; }
    int64_t lastTick() const { return m_lastTick; }
    // Milliseconds since the timer was made.
    virtual int64_t clockMilliseconds() const;

protected:
    // One full tick; the event is not read.
    void timerEvent(QTimerEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    struct TRateGroup
    {
        TSubject<void()> subject;
        int64_t lastFire = 0;
        int64_t interval = 0;
    };
    struct TDelayedCall
    {
        std::function<void()> function;
        int64_t due;
        uint64_t key;
    };

    void tick();
    void fire(int group);

    const int64_t m_clockStart; // ns on the process clock
    std::atomic<int> m_timerId{0};
    TRateGroup m_groups[kGroupCount];
    int64_t m_lastTick = 0;
    // Sorted by key; at most one call per key.
    std::vector<std::unique_ptr<TDelayedCall>> m_delayedCalls;
    QMutex m_mutex; // guards m_delayedCalls
    int m_tickDepth = 0;
    int m_urgentDepth = 0;
    bool m_hasTicked = false;
    bool m_pumpEventsDuringTicks = false;
};
