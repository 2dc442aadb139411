#pragma once

// TRemainingTimeEstimator: turns a sequence of progress fractions into an
// estimate of the seconds still needed. The rate of progress is measured
// over half-second steps and smoothed with a weight that starts at 0.1 and
// grows towards 0.99 as measurements come in; between measurements the
// estimate counts down. Belongs to the object that shows the progress and
// is used on that object's thread.

#include "foundation/system/stopwatch.h"

#include <QtCore/QString>

#include <cstdint>

class TRemainingTimeEstimator
{
public:
    // Nanoseconds of a monotonic clock; the process clock unless a test
    // gives another.
    using TClock = int64_t (*)();

    explicit TRemainingTimeEstimator(TClock clock = nullptr);

    // Forgets everything; the stopwatch stands at 0, not running.
    void reset();
    // Starts timing from now with nothing gathered.
    void start();
    // Paused time does not count; resuming keeps what was gathered.
    void setPaused(bool paused);

    // Remaining seconds after progress (0 to 1) was reached; -1 for unknown
    // (before the second measurement, or an estimate beyond one day).
    double update(double progress);
    // update, written as a time ("?" when unknown); the text is kept.
    QString remainingTimeText(double progress);
    QString elapsedTimeText();
    const QString& remainingText() const { return m_remainingText; }

    // 1: smoothed rate; any other value: only the linear extrapolation.
    int32_t mode = 1;

private:
    int64_t now() const;
    double elapsedSeconds();
    // A measurement d seconds after the previous one, at t seconds.
    double measure(double progress, double t, double d);

    double m_lastUpdateTime = 0.0;
    double m_estimate = -1.0;
    double m_progress = -1.0;
    double m_lastProgress = -1.0;
    double m_result = -1.0;
    double m_rate = 0.0;
    double m_rateSmoothing = 0.1;
    double m_adaptiveSmoothing = 0.1;
    double m_adaptationDecay = 0.5;
    QString m_remainingText;
    TStopwatch m_stopwatch{3};
    TClock m_clock;
};
