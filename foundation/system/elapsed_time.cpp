#include "foundation/system/elapsed_time.h"

#include <QtCore/QElapsedTimer>

#include <limits>

namespace {

// Started on first use; the static below makes that happen before main.
const QElapsedTimer& ProcessClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.invalidate();
        timer.start();
        return timer;
    }();
    return clock;
}

const bool kProcessClockStarted = (ProcessClock(), true);

} // namespace

int64_t ElapsedNanoseconds()
{
    return ProcessClock().nsecsElapsed();
}

int64_t ElapsedMilliseconds()
{
    return ElapsedNanoseconds() / 1000000;
}

double ElapsedSeconds()
{
    return double(ElapsedNanoseconds()) / 1e9;
}

bool IsWithinMilliseconds(int64_t start, int64_t duration)
{
    int64_t end = 0;
    if (__builtin_add_overflow(start, duration, &end))
        end = duration > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return ElapsedMilliseconds() <= end;
}

double TickInterval(int64_t& meter, double& rate)
{
    const int64_t now = ElapsedNanoseconds();
    const int64_t previous = meter;
    meter = now;
    if (previous == 0) {
        rate = 0;
        return 0;
    }
    const double interval = double(now - previous) / 1e9;
    rate = 1.0 / interval;
    return interval;
}

const char* TimeUnitName(int code)
{
    static constexpr const char* kNames[] = {"ns", "us", "ms", "sec", "min", "h"};
    return code >= 0 && code < 6 ? kNames[code] : "";
}
