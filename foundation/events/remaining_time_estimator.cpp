#include "foundation/events/remaining_time_estimator.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/numbers/formatter_rounding.h"
#include "foundation/numbers/time_text.h"

#include <algorithm>

namespace {

constexpr double kMeasureInterval = 0.5; // seconds between measurements
constexpr double kLongGap = 5.0;         // a longer gap restarts the smoothing
constexpr double kMinRate = 1e-12;
constexpr double kMaxEstimate = 86400.0; // one day: beyond it the estimate means nothing
constexpr double kSteadySmoothing = 0.99;

QString SecondsToText(double seconds)
{
    return MillisecondsToText(RoundedInt32(seconds * 1000.0));
}

} // namespace

TRemainingTimeEstimator::TRemainingTimeEstimator(TClock clock)
    : m_clock(clock ? clock : &ElapsedNanoseconds)
{
    reset();
}

int64_t TRemainingTimeEstimator::now() const
{
    return m_clock();
}

// Read through stop and start with one reading, so the stopwatch never
// consults a clock other than ours.
double TRemainingTimeEstimator::elapsedSeconds()
{
    if (!m_stopwatch.isRunning())
        return double(m_stopwatch.stop(0).first) * 1e-9;
    const int64_t reading = now();
    const int64_t gathered = m_stopwatch.stop(reading).first;
    m_stopwatch.start(reading);
    return double(gathered) * 1e-9;
}

void TRemainingTimeEstimator::reset()
{
    m_remainingText.clear();
    m_stopwatch = TStopwatch(3);
    m_estimate = -1.0;
    m_progress = -1.0;
    m_lastProgress = -1.0;
    m_result = -1.0;
    m_lastUpdateTime = 0.0;
    m_rate = 0.0;
    m_rateSmoothing = 0.1;
    m_adaptiveSmoothing = 0.1;
    m_adaptationDecay = 0.5;
}

void TRemainingTimeEstimator::start()
{
    m_stopwatch.restart(now());
}

void TRemainingTimeEstimator::setPaused(bool paused)
{
    if (paused)
        m_stopwatch.stop(now());
    else if (!m_stopwatch.isRunning())
        m_stopwatch.start(now());
}

double TRemainingTimeEstimator::update(double progress)
{
    m_progress = progress;
    const double t = elapsedSeconds();
    const double d = t - m_lastUpdateTime;
    double result = -1.0;

    if (d <= kMeasureInterval) {
        // Between measurements the last estimate counts down.
        if (m_estimate >= 0.0)
            result = std::max(m_estimate - d, 0.0);
    } else {
        // A measurement; the first one only records where progress stood.
        if (m_lastProgress >= 0.0)
            result = measure(progress, t, d);
        m_lastProgress = progress;
        m_lastUpdateTime = t;
    }

    if (result > kMaxEstimate)
        result = -1.0;
    m_result = result;
    return result;
}

double TRemainingTimeEstimator::measure(double progress, double t, double d)
{
    const auto wholeSteps = int64_t(2.0 * d); // half-second steps in the interval
    double r = (progress - m_lastProgress) / d;
    if (mode == 1) {
        if (d > kLongGap) {
            m_rate = r;
        } else {
            for (int64_t k = 0; k < wholeSteps; ++k)
                m_rate = m_rateSmoothing * m_rate + (1.0 - m_rateSmoothing) * r;
            r = m_rate;
        }
    }
    double result = -1.0;
    if (mode == 1 && r >= kMinRate) {
        m_estimate = (1.0 - progress) / r;
        result = m_estimate;
    } else if (progress > 1e-8) {
        // Linear extrapolation of the time so far.
        m_estimate = t / progress - t;
        result = m_estimate;
    }
    if (mode == 1 && result > 1e-6) {
        // The smoothing grows steadier with every half second measured.
        for (int64_t k = 0; k < wholeSteps; ++k)
            m_adaptiveSmoothing = m_adaptationDecay * m_adaptiveSmoothing + (1.0 - m_adaptationDecay) * kSteadySmoothing;
        m_rateSmoothing = m_adaptiveSmoothing;
    }
    return result;
}

QString TRemainingTimeEstimator::remainingTimeText(double progress)
{
    const double seconds = update(progress);
    m_remainingText = seconds < 0.0 ? QStringLiteral("?") : SecondsToText(seconds);
    return m_remainingText;
}

QString TRemainingTimeEstimator::elapsedTimeText()
{
    return SecondsToText(elapsedSeconds());
}
