#include "foundation/memory/growth_steps.h"

#include <gtest/gtest.h>

namespace {

TEST(GrowthStepsTest, NextFibonacci)
{
    struct TCase
    {
        uint64_t n;
        uint64_t expected;
    };
    const TCase cases[] = {
        {0, 1},
        {1, 2},
        {2, 3},
        {13, 21},
        {20, 21},
        {7540113804746346428ULL, 7540113804746346429ULL},
        {7540113804746346429ULL, 7540113804746346429ULL}, // F92 and above give F92
        {UINT64_MAX, 7540113804746346429ULL},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(NextFibonacci(c.n), c.expected) << c.n;
}

TEST(GrowthStepsTest, GrowByGoldenRatio)
{
    struct TCase
    {
        uint64_t n;
        uint64_t expected;
    };
    const TCase cases[] = {
        {0, 0},
        {1, 1},
        {8, 12},
        {100, 161},
        {1000000, 1618033},
        {uint64_t(1) << 62, uint64_t(double(uint64_t(1) << 62) * 1.61803398874989)},
        // Products of 2^63 and more keep their top bit.
        {uint64_t(1) << 63, uint64_t(double(uint64_t(1) << 63) * 1.61803398874989)},
        {uint64_t(6) << 60, uint64_t(double(uint64_t(6) << 60) * 1.61803398874989)},
        {UINT64_MAX, UINT64_MAX}, // the product does not fit 64 bits
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GrowByGoldenRatio(c.n), c.expected) << c.n;
    EXPECT_TRUE(GrowByGoldenRatio(uint64_t(6) << 60) >> 63);
}

} // namespace
