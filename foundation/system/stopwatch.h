#pragma once

// A stopwatch on the process clock. It lives inside its owner (a queue
// element, a thread, a cache task) and belongs to one thread: no lock.
// All times are nanoseconds of the process clock; "now" is a reading the
// caller took with ElapsedNanoseconds(), so one reading can serve many
// stopwatches.

#include <QtCore/QByteArray>

#include <cstdint>
#include <utility>

class TStopwatch
{
public:
    // Units of elapsed(): 0 nanoseconds, 1 microseconds, 2 milliseconds, 3 seconds.
    explicit TStopwatch(int8_t unit = 0)
        : m_unit(unit)
    {
    }

    // Starts a stopped stopwatch, keeping the time gathered so far.
    void start(int64_t now);
    // Returns (elapsed, now) and starts a new run at now with nothing
    // gathered. The elapsed time is 0 on the first call; a stopped stopwatch
    // gives the time it gathered.
    std::pair<int64_t, int64_t> restart(int64_t now);
    // Gathers the time since the last start; returns (gathered, last reading).
    // Stopping a stopped stopwatch changes nothing.
    std::pair<int64_t, int64_t> stop(int64_t now);

    // Elapsed time in the stopwatch's unit; reads the clock while running.
    double elapsed();
    // Rounded half away from zero.
    int64_t elapsedRounded();
    int64_t elapsedMilliseconds();
    double elapsedSeconds();
    // elapsed() / divisor as a clock time, e.g. "1 s 500 ms"; pass a
    // repetition count to show the time of one repetition.
    QByteArray elapsedText(double divisor = 1.0);

    int8_t unit() const { return m_unit; }
    void setUnit(int8_t unit) { m_unit = unit; }
    bool isRunning() const { return m_running; }
    bool isStarted() const { return m_started; }
    int64_t lastReading() const { return m_lastNs; }

private:
    int64_t elapsedNanoseconds();

    int64_t m_startNs = 0;       // reading at the last start
    int64_t m_accumulatedNs = 0; // gathered before the last start
    int64_t m_lastNs = 0;        // the last reading taken
    int8_t m_unit = 0;
    bool m_running = false;
    bool m_started = false;      // set by the first restart
};
