#include "foundation/curves/cut_range.h"

#include <gtest/gtest.h>

namespace {

TEST(CutRange, ClampsToTheLength)
{
    struct TCase
    {
        int64_t length, start, count;
        TCutRange::EResult result;
        int64_t outStart, outCount;
    };
    const TCase cases[] = {
        {10, 3, 100, TCutRange::Subset, 3, 7},
        {10, -2, 5, TCutRange::Subset, 0, 3},
        {10, -2, 12, TCutRange::Full, 0, 10},
        {10, 11, 1, TCutRange::Null, -1, 0},
        {0, 0, 0, TCutRange::Null, -1, 0},
        {10, 0, -1, TCutRange::Full, 0, 10},
        {10, 0, 10, TCutRange::Full, 0, 10},
        {10, 0, 4, TCutRange::Subset, 0, 4},
        {10, 4, -1, TCutRange::Subset, 4, 6},
        {10, 4, 0, TCutRange::Null, -1, 0},
        {10, 10, 5, TCutRange::Null, -1, 0}, // starts at the end: nothing left
        {10, -5, 3, TCutRange::Null, -1, 0}, // ends before 0
        {10, -5, 5, TCutRange::Null, -1, 0},
        {10, -1, -7, TCutRange::Full, 0, 10},
        {-3, 0, 1, TCutRange::Null, -1, 0},
        {INT64_MAX, 1, INT64_MAX, TCutRange::Subset, 1, INT64_MAX - 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << ", " << c.start << ", " << c.count);
        const TCutRange r = CutRange(c.length, c.start, c.count);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.start, c.outStart);
        EXPECT_EQ(r.count, c.outCount);
    }
}

} // namespace
