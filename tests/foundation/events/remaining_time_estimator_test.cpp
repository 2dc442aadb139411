#include "foundation/events/remaining_time_estimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The clock the estimator reads: advanced by the tests only.
int64_t fakeNanoseconds = 0;

int64_t FakeClock()
{
    return fakeNanoseconds;
}

class RemainingTime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fakeNanoseconds = 1000000000; // any start
        estimator.start();
    }

    static void advance(double seconds) { fakeNanoseconds += std::llround(seconds * 1e9); }

    TRemainingTimeEstimator estimator{&FakeClock};
};

} // namespace

TEST_F(RemainingTime, UnknownUntilTheSecondMeasurement)
{
    EXPECT_EQ(estimator.update(0.0), -1.0);
    EXPECT_EQ(estimator.remainingTimeText(0.0), QStringLiteral("?"));
    advance(0.5); // not yet a measurement
    EXPECT_EQ(estimator.remainingTimeText(0.05), QStringLiteral("?"));
    advance(0.1); // first measurement: where progress stands
    EXPECT_EQ(estimator.update(0.06), -1.0);
    advance(0.6); // second: an estimate
    EXPECT_NE(estimator.remainingTimeText(0.12), QStringLiteral("?"));
    EXPECT_EQ(estimator.remainingText(), estimator.remainingTimeText(0.12));
}

TEST_F(RemainingTime, EvenProgressApproachesTheTrueRemainder)
{
    // 0.1 per second, measured every 0.6 s; the relative error shrinks.
    std::vector<double> errors;
    double t = 0.0;
    for (int i = 0; i < 14; ++i) {
        const double x = 0.1 * t;
        const double truth = (1.0 - x) / 0.1;
        const double estimate = estimator.update(x);
        if (estimate >= 0.0)
            errors.push_back(std::abs(estimate - truth) / truth);
        advance(0.6);
        t += 0.6;
    }
    ASSERT_EQ(errors.size(), 12u);
    EXPECT_TRUE(std::is_sorted(errors.rbegin(), errors.rend()));
    EXPECT_LT(errors.back(), 0.05);
}

TEST_F(RemainingTime, CountsDownBetweenMeasurementsAndStopsAtZero)
{
    estimator.update(0.0);
    advance(0.6);
    estimator.update(0.3);
    advance(0.6);
    const double estimate = estimator.update(0.9); // 0.1 left at a rate of about 0.9
    ASSERT_GT(estimate, 0.0);
    advance(0.1);
    EXPECT_NEAR(estimator.update(0.9), estimate - 0.1, 1e-6);
    advance(0.3); // past the estimate: it stops at 0
    ASSERT_LT(estimate, 0.4);
    EXPECT_EQ(estimator.update(0.9), 0.0);
}

TEST_F(RemainingTime, StalledProgressFallsBackToTheLinearEstimate)
{
    estimator.update(0.0);
    advance(1.0);
    estimator.update(0.1); // first measurement at 1 s
    advance(1.0);
    EXPECT_GT(estimator.update(0.2), 0.0);
    // No movement for more than five seconds: the rate becomes 0.
    advance(6.0);
    const double t = 8.0;
    EXPECT_NEAR(estimator.update(0.2), t / 0.2 - t, 1e-6);
}

TEST_F(RemainingTime, LinearModeAndTheOneDayLimit)
{
    estimator.mode = 0;
    estimator.update(0.0);
    advance(1.0);
    estimator.update(0.25);
    advance(1.0);
    EXPECT_NEAR(estimator.update(0.5), 2.0 / 0.5 - 2.0, 1e-6);

    // Progress so slow that the estimate passes one day: unknown.
    TRemainingTimeEstimator slow(&FakeClock);
    slow.start();
    slow.update(0.0);
    advance(1.0);
    slow.update(1e-6);
    advance(1.0);
    EXPECT_EQ(slow.update(2e-6), -1.0);
    EXPECT_EQ(slow.remainingTimeText(2e-6), QStringLiteral("?"));
}

TEST_F(RemainingTime, PausedTimeDoesNotCount)
{
    advance(2.0);
    const QString before = estimator.elapsedTimeText();
    EXPECT_EQ(before, QStringLiteral("2.0 s"));
    estimator.setPaused(true);
    advance(30.0);
    EXPECT_EQ(estimator.elapsedTimeText(), before);
    estimator.setPaused(false);
    estimator.setPaused(false); // resuming twice changes nothing
    advance(1.5);
    EXPECT_EQ(estimator.elapsedTimeText(), QStringLiteral("3.5 s"));

    estimator.reset();
    EXPECT_EQ(estimator.elapsedTimeText(), QStringLiteral("0 ms"));
    EXPECT_TRUE(estimator.remainingText().isEmpty());
}
