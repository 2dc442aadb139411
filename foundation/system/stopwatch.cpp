#include "foundation/system/stopwatch.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/numbers/formatter_rounding.h"
#include "foundation/numbers/time_format_context.h"
#include "foundation/numbers/time_text.h"

void TStopwatch::start(int64_t now)
{
    if (m_running)
        return;
    m_startNs = now;
    m_lastNs = now;
    m_running = true;
}

std::pair<int64_t, int64_t> TStopwatch::restart(int64_t now)
{
    int64_t elapsed = 0;
    if (m_started)
        elapsed = m_running ? m_accumulatedNs + now - m_startNs : m_accumulatedNs;
    m_startNs = now;
    m_lastNs = now;
    m_accumulatedNs = 0;
    m_running = true;
    m_started = true;
    return {elapsed, now};
}

std::pair<int64_t, int64_t> TStopwatch::stop(int64_t now)
{
    if (m_running) {
        m_lastNs = now;
        m_accumulatedNs += now - m_startNs;
        m_running = false;
    }
    return {m_accumulatedNs, m_lastNs};
}

int64_t TStopwatch::elapsedNanoseconds()
{
    if (!m_running)
        return m_accumulatedNs;
    m_lastNs = ElapsedNanoseconds();
    return m_accumulatedNs + m_lastNs - m_startNs;
}

double TStopwatch::elapsed()
{
    const double nanoseconds = double(elapsedNanoseconds());
    switch (m_unit) {
    case 1: return nanoseconds * 1e-3;
    case 2: return nanoseconds * 1e-6;
    case 3: return nanoseconds * 1e-9;
    default: return nanoseconds;
    }
}

int64_t TStopwatch::elapsedRounded()
{
    return RoundedInt64(elapsed());
}

int64_t TStopwatch::elapsedMilliseconds()
{
    return elapsedNanoseconds() / 1000000;
}

double TStopwatch::elapsedSeconds()
{
    return double(elapsedNanoseconds()) / 1e9;
}

QByteArray TStopwatch::elapsedText(double divisor)
{
    // The "sample rate" is the unit's ticks per second; the fine units show
    // microseconds too.
    const bool fine = m_unit != 2 && m_unit != 3;
    const double ticksPerSecond = m_unit == 1 ? 1e6 : m_unit == 2 ? 1000.0 : m_unit == 3 ? 1.0 : 1e9;
    QByteArray text;
    TimeToString(text, elapsed() / divisor, fine ? 0x7C1 : 0x3C1, TTimeFormatContext(ticksPerSecond));
    return text;
}
