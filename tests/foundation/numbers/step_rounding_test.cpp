#include "foundation/numbers/step_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(StepRounding, CeilAndFloorToStep)
{
    struct Case
    {
        double a;
        double step;
        double tolerance;
        double ceil;
        double floor;
    };
    const Case cases[] = {
        {12, 5, 0, 15, 10},
        {10, 5, 0, 15, 10},     // a multiple: ceil moves on without tolerance
        {10, 5, 0.001, 10, 10}, // ... and stays with it
        {10.0005, 5, 0.001, 10, 10},
        {0, 5, 0.001, 0, 0},
        {0.5, 0.25, 0.001, 0.5, 0.5},
        {-12, 5, 0, -10, -15},
        {-10, 5, 0, -10, -15},
        {-10, 5, 0.001, -10, -10},
        {-10.0005, 5, 0.001, -10, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " step " << c.step << " tolerance " << c.tolerance);
        EXPECT_NEAR(CeilToStep(c.a, c.step, c.tolerance), c.ceil, 1e-12);
        EXPECT_NEAR(FloorToStep(c.a, c.step, c.tolerance), c.floor, 1e-12);
    }
}

TEST(StepRounding, RoundToSignificant)
{
    struct Case
    {
        double value;
        int digits;
        int mode;
        int multiple;
        double result;
        int64_t mantissa;
        int exponent;
    };
    const Case cases[] = {
        {1234.5, 2, kRoundNearest, 1, 1200, 12, 2},
        {1234.5, 2, kRoundUp, 1, 1300, 13, 2},
        {1234.5, 2, kRoundDown, 1, 1200, 12, 2},
        {1250, 2, kRoundNearest, 1, 1300, 13, 2},
        {-1250, 2, kRoundNearest, 1, -1300, -13, 2}, // half away from zero
        {-1234.5, 2, kRoundDown, 1, -1300, -13, 2},
        {-1234.5, 2, kRoundUp, 1, -1200, -12, 2},
        {1234.5, 3, 0, 1, 1234.5, 123, 1},           // no rounding; outs from the cut digits
        {0.012345, 3, kRoundNearest, 1, 0.0123, 123, -4},
        {1000, 3, kRoundNearest, 1, 1000, 1, 3},      // trailing zeros go to the exponent
        {9.96, 2, kRoundNearest, 1, 10, 1, 1},
        // Multiples of the last digits.
        {1234.5, 2, kRoundNearest, 5, 1000, 1, 3},    // 12 -> 10
        {1334.5, 2, kRoundNearest, 5, 1500, 15, 2},   // 13 -> 15
        {1734.5, 2, kRoundDown, 5, 1500, 15, 2},      // 17 -> 15
        {1134.5, 2, kRoundUp, 5, 1500, 15, 2},        // 12 -> 15
        {-1234.5, 2, kRoundNearest, 5, -1000, -1, 3},
        {-1734.5, 2, kRoundDown, 5, -2000, -2, 3},    // -18 -> -20
        {-1734.5, 2, kRoundUp, 5, -1500, -15, 2},     // -17 -> -15
        // A multiple below 1 means none (0 would divide by zero).
        {1234.5, 2, kRoundNearest, 0, 1200, 12, 2},
        {1234.5, 2, kRoundNearest, -5, 1200, 12, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " digits " << c.digits << " mode " << c.mode << " multiple "
                                        << c.multiple);
        int64_t mantissa = -99;
        int exponent = -99;
        EXPECT_NEAR(RoundToSignificant(c.value, c.digits, c.mode, c.multiple, &mantissa, &exponent), c.result,
                    std::abs(c.result) * 1e-12);
        EXPECT_EQ(mantissa, c.mantissa);
        EXPECT_EQ(exponent, c.exponent);
        EXPECT_NEAR(RoundToSignificant(c.value, c.digits, c.mode, c.multiple), c.result, std::abs(c.result) * 1e-12);
    }
}

TEST(StepRounding, TinyAndNonFiniteValuesComeBackUnchanged)
{
    const double values[] = {0.0, -0.0, 2.220446049250313e-16, -1e-20, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double value : values) {
        SCOPED_TRACE(value);
        int64_t mantissa = 5;
        int exponent = 5;
        EXPECT_EQ(RoundToSignificant(value, 3, kRoundNearest, 1, &mantissa, &exponent), value);
        EXPECT_EQ(mantissa, 0);
        EXPECT_EQ(exponent, 0);
    }
    int64_t mantissa = 5;
    EXPECT_TRUE(std::isnan(RoundToSignificant(NAN, 3, kRoundNearest, 1, &mantissa)));
    EXPECT_EQ(mantissa, 0);
    // Just above 2^-52 is rounded.
    EXPECT_NEAR(RoundToSignificant(2.34e-16, 2, kRoundNearest, 1), 2.3e-16, 1e-28);
}

} // namespace
