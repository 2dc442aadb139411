#include "foundation/tasks/master_timer.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "foundation/system/exception_text.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QTimerEvent>

#include <algorithm>
#include <limits>

namespace {

constexpr int kRates[TMasterTimer::kGroupCount] = {100, 25, 20, 10, 5, 3, 2, 1};
constexpr int kTickMs = 10;
// A posted tick runs only when the timer's own ticks are this late.
constexpr int64_t kPostedTickGapMs = 50;

} // namespace

int64_t DueTime(int64_t now, int64_t delay)
{
    // A huge delay means "not before the stop"; it must not wrap round into
    // the past and run at once.
    int64_t due = 0;
    if (__builtin_add_overflow(now, delay, &due))
        return delay > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return due;
}

TMasterTimer::TMasterTimer()
    : m_clockStart(ElapsedNanoseconds())
{
    for (int i = 0; i < kGroupCount; ++i)
        m_groups[i].interval = groupInterval(i);
}

TMasterTimer::~TMasterTimer()
{
    if (const int id = m_timerId.exchange(0))
        killTimer(id);
}

int64_t TMasterTimer::clockMilliseconds() const
{
    return (ElapsedNanoseconds() - m_clockStart) / 1000000;
}

void TMasterTimer::start()
{
    if (isRunning())
        return;
    m_timerId.store(startTimer(kTickMs, Qt::CoarseTimer), std::memory_order_release);
}

void TMasterTimer::stop()
{
    const int id = m_timerId.exchange(0, std::memory_order_acq_rel);
    if (id == 0)
        return;
    killTimer(id);
    runDueCalls(std::numeric_limits<int64_t>::max());
    QMutexLocker lock(&m_mutex);
    m_delayedCalls.clear();
}

int TMasterTimer::groupIndexForRate(int rate)
{
    for (int i = 0; i < kGroupCount - 1; ++i) {
        if (kRates[i] == rate)
            return i;
    }
    return kGroupCount - 1;
}

int64_t TMasterTimer::groupInterval(int group)
{
    return 1000 / kRates[std::clamp(group, 0, kGroupCount - 1)];
}

TSubject<void()>& TMasterTimer::rateGroup(int rate)
{
    return m_groups[groupIndexForRate(rate)].subject;
}

void TMasterTimer::callLater(std::function<void()> function, int64_t delay, uint64_t key)
{
    if (!isRunning())
        return;
    auto call = std::make_unique<TDelayedCall>(TDelayedCall{std::move(function), DueTime(clockMilliseconds(), delay), key});
    QMutexLocker lock(&m_mutex);
    const auto at = std::lower_bound(m_delayedCalls.begin(), m_delayedCalls.end(), key,
                                     [](const std::unique_ptr<TDelayedCall>& entry, uint64_t k) { return entry->key < k; });
    if (at != m_delayedCalls.end() && (*at)->key == key) {
        std::unique_ptr<TDelayedCall> replaced = std::exchange(*at, std::move(call));
        lock.unlock(); // the replaced function is destroyed outside the lock
        return;
    }
    m_delayedCalls.insert(at, std::move(call));
}

void TMasterTimer::runDueCalls(int64_t now)
{
    for (;;) {
        std::unique_ptr<TDelayedCall> call;
        {
            QMutexLocker lock(&m_mutex);
            const auto due = std::find_if(m_delayedCalls.begin(), m_delayedCalls.end(),
                                          [now](const std::unique_ptr<TDelayedCall>& entry) { return entry->due <= now; });
            if (due == m_delayedCalls.end())
                return;
            call = std::move(*due);
            m_delayedCalls.erase(due);
        }
        // Called outside the lock: it may request delayed calls itself. It
        // runs inside a Qt event handler, where nothing may escape.
        try {
            if (call->function)
                call->function();
        } catch (...) {
            qCWarning(LogException).noquote()
                << QStringLiteral("A delayed call of the master timer failed: %1").arg(CurrentExceptionText());
        }
    }
}

int TMasterTimer::pendingCallCount()
{
    QMutexLocker lock(&m_mutex);
    return int(m_delayedCalls.size());
}

void TMasterTimer::fire(int group)
{
    m_groups[group].subject.notify();
}

void TMasterTimer::tick()
{
    // A tick further up the stack (an observer that pumped events) wins.
    if (++m_tickDepth > 1) {
        --m_tickDepth;
        return;
    }
    const int64_t now = clockMilliseconds();
    fire(0);
    if (now >= m_groups[1].lastFire + m_groups[1].interval) {
        fire(1);
        m_groups[1].lastFire = now;
    }
    if (now >= m_groups[2].lastFire + m_groups[2].interval) {
        fire(2);
        runDueCalls(now);
        m_groups[2].lastFire = now;
    }
    if (m_urgentDepth == 0) {
        if (now >= m_groups[3].lastFire + m_groups[3].interval) {
            fire(3);
            m_groups[3].lastFire = now;
            if (m_pumpEventsDuringTicks)
                PumpEventLoop(Q_FUNC_INFO, 1, QEventLoop::ExcludeUserInputEvents);
        }
        for (int group = 4; group < kGroupCount; ++group) {
            if (now >= m_groups[group].lastFire + m_groups[group].interval) {
                fire(group);
                m_groups[group].lastFire = now;
            }
        }
    }
    m_lastTick = clockMilliseconds();
    m_hasTicked = true;
    --m_tickDepth;
}

void TMasterTimer::tickUrgentOnly()
{
    ++m_urgentDepth;
    tick();
    --m_urgentDepth;
}

QEvent::Type TMasterTimer::tickEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void TMasterTimer::timerEvent(QTimerEvent* event)
{
    (void)event;
    tick();
}

void TMasterTimer::customEvent(QEvent* event)
{
    if (event->type() == tickEventType() && clockMilliseconds() >= m_lastTick + kPostedTickGapMs)
        tick();
}
