#include "foundation/numbers/rate_ratio.h"

#include <gtest/gtest.h>

namespace {

TEST(RateRatio, DividesTwoPositiveDifferentRates)
{
    struct TCase
    {
        int a;
        int b;
        double ratio;
    };
    const TCase cases[] = {
        {44100, 48000, 0.91875}, {96000, 48000, 2.0}, {48000, 48000, 1.0},
        {0, 48000, 1.0},         {48000, 0, 1.0},     {-44100, 48000, 1.0},
    };
    for (const TCase& c : cases)
        EXPECT_DOUBLE_EQ(RateRatio(c.a, c.b), c.ratio) << c.a << "/" << c.b;
}

} // namespace
