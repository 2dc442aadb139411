#include "foundation/curves/drawing_curves.h"
#include "foundation/events/null_progress_observer.h"
#include "foundation/numbers/powers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

TEST(LogCurveTest, PassesThroughBothEnds)
{
    for (double curvature : {-0.9, -0.5, -0.1, 0.1, 0.3, 0.5, 0.99}) {
        EXPECT_DOUBLE_EQ(LogCurve(0, curvature), 0.0) << curvature;
        EXPECT_DOUBLE_EQ(LogCurve(1, curvature), 1.0) << curvature;
        // Monotonic in between, bent towards the top for a positive curvature.
        double previous = 0;
        for (int step = 1; step <= 9; ++step) {
            const double value = GradientStopPosition(step, curvature);
            EXPECT_GT(value, previous) << curvature << " " << step;
            previous = value;
        }
        EXPECT_EQ(GradientStopPosition(4, curvature) > 4.0 / 9, curvature > 0) << curvature;
    }
    EXPECT_TRUE(std::isnan(LogCurve(0.5, 0.0)));
}

TEST(LogCurveTest, KnownValues)
{
    // h = 0.35, k = 0.3 / 0.1225.
    const double k = 0.3 / (0.35 * 0.35);
    EXPECT_NEAR(LogCurve(0.5, 0.3), std::log(k * 0.5 + 1) / std::log(k + 1), 1e-15);
    EXPECT_NEAR(GradientStopPosition(3, 0.3), LogCurve(3.0 / 9, 0.3), 1e-15);
    for (int step = 0; step <= 9; ++step)
        EXPECT_NEAR(MirroredGradientStopPosition(step, 0.3), 1 - GradientStopPosition(9 - step, 0.3), 1e-15);
    EXPECT_DOUBLE_EQ(MirroredGradientStopPosition(0, 0.3), 0.0);
    EXPECT_DOUBLE_EQ(MirroredGradientStopPosition(9, 0.3), 1.0);
}

TEST(GradientStopColorTest, BlendsFromFirstToLast)
{
    struct TCase
    {
        double from;
        double to;
        int step;
        double expected;
    };
    const TCase cases[] = {
        {0, 255, 0, 0}, {0, 255, 9, 255}, {90, 180, 3, 120}, {200, 20, 6, 80}, {10, 10, 5, 10},
    };
    for (const TCase& c : cases)
        EXPECT_DOUBLE_EQ(GradientStopColorComponent(c.from, c.to, c.step), c.expected);
}

TEST(ScrollAccelerationTest, RisesFromZeroToTheLimit)
{
    struct TCase
    {
        int a;
        int b;
        int expected;
    };
    const TCase cases[] = {
        {0, 10, 0},
        {10, 10, 10},
        {11, 10, 10},      // past the limit
        {1000, 10, 10},
        {-5, 10, 0},       // before the first repeat
        {0, 0, 0},         // nothing to accelerate over
        {0, -3, -3},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ScrollAccelerationStep(c.a, c.b), c.expected) << c.a << " of " << c.b;
    for (int b : {1, 5, 20, 100}) {
        int previous = -1;
        for (int a = 0; a <= b; ++a) {
            const int step = ScrollAccelerationStep(a, b);
            EXPECT_GE(step, previous) << a << " of " << b;
            EXPECT_GE(step, 0);
            EXPECT_LE(step, b);
            previous = step;
        }
    }
}

TEST(PowersTest, NextPowerOfTwo)
{
    struct TCase
    {
        uint32_t a;
        uint64_t expected;
    };
    const TCase cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {65, 128},
        {0x80000000u, 0x80000000u}, {0x80000001u, 0x100000000u}, {UINT32_MAX, 0x100000000u},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c.a), c.expected) << c.a;
}

TEST(PowersTest, PowerOfTen)
{
    EXPECT_EQ(PowerOfTen(-3), 0.001); // exact, not within a tolerance
    EXPECT_EQ(PowerOfTen(0), 1.0);
    EXPECT_EQ(PowerOfTen(9), 1e9);
    EXPECT_EQ(PowerOfTen(-9), 1e-9);
    for (int e : {-30, -10, 10, 12, 30}) {
        const double expected = std::pow(10.0, e);
        EXPECT_NEAR(PowerOfTen(e) / expected, 1.0, 1e-13) << e;
    }
}

class TCancellingObserver : public IProgressObserver
{
public:
    int progress(double fraction) override { return fraction > 0.5 ? 1 : 0; }
};

TEST(NullProgressObserverTest, TheSharedInstanceDoesNothing)
{
    IProgressObserver* field = nullptr;
    DefaultProgressObserver(&field);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field, NullProgressObserver());
    EXPECT_TRUE(IsNullProgressObserver(field));
    EXPECT_EQ(field->progress(0.75), 0);
    field->notify(3);
    field->notifyDetail(4);
    EXPECT_EQ(field->progressInterval(), 0);

    TCancellingObserver own;
    EXPECT_FALSE(IsNullProgressObserver(&own));
    EXPECT_FALSE(IsNullProgressObserver(nullptr));
    EXPECT_EQ(own.progress(0.75), 1);
    EXPECT_EQ(own.progressInterval(), 0);
}

} // namespace
