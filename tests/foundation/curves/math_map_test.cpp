#include "foundation/curves/math_map.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LogMap, PositionCountFromRangeAndSteps)
{
    struct Case
    {
        double lower;
        double upper;
        int steps;
        int count;
    };
    const Case cases[] = {
        {1, 1048576, 5, 100},
        {1, 1, 1, 0},
        {0.03125, 1, 30, 150},
        {1, 3, 1, 2}, // ceil(1.585)
        {1, 1000, 10, 100},
        // No logarithmic scale: no positions.
        {0, 100, 5, 0},
        {-1, -8, 5, 0},
        {8, 1, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << " " << c.upper << " " << c.steps);
        TLogMap map;
        map.setRange(c.lower, c.upper, c.steps);
        EXPECT_EQ(map.positionCount(), c.count);
        EXPECT_EQ(map.lowerValue(), c.lower);
        EXPECT_EQ(map.upperValue(), c.upper);
    }
    EXPECT_EQ(TLogMap().positionCount(), 0);
}

TEST(LogMap, PositionToValue)
{
    TLogMap map;
    map.setRange(1, 1048576, 5);
    struct Case
    {
        int position;
        bool reversed;
        double value;
        bool atEnd;
    };
    const Case cases[] = {
        {0, false, 1, true},
        {99, false, 1048576, true},
        {0, true, 1048576, true},
        {99, true, 1, true},
        {50, false, std::pow(2.0, 1000.0 / 99.0), false},
        {-7, false, 1, true},        // below 0 counts as 0
        {250, false, 1048576, true}, // above n - 1 counts as n - 1
        {-7, true, 1048576, true},
        {1, false, std::pow(1048576.0, 1.0 / 99.0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << (c.reversed ? " reversed" : ""));
        bool atEnd = !c.atEnd;
        EXPECT_NEAR(map.positionToValue(c.position, c.reversed, &atEnd), c.value, c.value * 1e-12);
        EXPECT_EQ(atEnd, c.atEnd);
        EXPECT_NEAR(map.positionToValue(c.position, c.reversed), c.value, c.value * 1e-12);
    }
    EXPECT_NEAR(map.positionToValue(50, false), 1098.26, 0.01);
}

TEST(LogMap, ValueToPosition)
{
    TLogMap map;
    map.setRange(1, 1048576, 5);
    struct Case
    {
        double value;
        bool reversed;
        int position;
    };
    const Case cases[] = {
        {1048576, false, 99}, // n, clamped
        {1, false, 0},
        {1, true, 99},        // n + 1, clamped
        {1048576, true, 1},   // n - n + 1
        {std::pow(2.0, 1000.0 / 99.0), false, 51}, // round(50.505): not the inverse
        {0.001, false, 0},     // below the range
        {1e9, false, 99},      // above the range
        {2, false, 5},
        {2, true, 96},
        {NAN, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.reversed ? " reversed" : ""));
        EXPECT_EQ(map.valueToPosition(c.value, c.reversed), c.position);
    }
}

TEST(LogMap, ZoomSliderRoundTripsNearTheDisplayedValue)
{
    // The editing control's zoom: 1/32 to 64 with 30 positions per octave, reversed.
    TLogMap map;
    map.setRange(0.03125, 64, 30);
    ASSERT_EQ(map.positionCount(), 330);
    for (int p = 0; p < map.positionCount(); ++p) {
        const double value = map.positionToValue(p, true);
        EXPECT_LE(std::abs(map.valueToPosition(value, true) - p), 2) << p;
    }
    EXPECT_EQ(map.positionToValue(0, true), 64);
    EXPECT_EQ(map.positionToValue(329, true), 0.03125);
}

TEST(LinearMap, ConversionsAndEnds)
{
    TLinearMap map;
    EXPECT_EQ(map.positionCount(), 100);
    EXPECT_EQ(map.lowerValue(), 0);
    EXPECT_EQ(map.upperValue(), 99);
    EXPECT_DOUBLE_EQ(map.positionToValue(37, false), 37);
    EXPECT_EQ(map.valueToPosition(37, false), 37);

    map.setRange(1, 100, 1000);
    struct Case
    {
        int position;
        bool reversed;
        double value;
        bool atEnd;
    };
    const Case toValue[] = {
        {0, false, 1, true},
        {999, false, 100, true},
        {0, true, 100, true},
        {-3, false, 1, true},
        {5000, false, 100, true},
        {333, false, 1 + 333.0 / 999.0 * 99.0, false},
    };
    for (const Case& c : toValue) {
        SCOPED_TRACE(testing::Message() << c.position << (c.reversed ? " reversed" : ""));
        bool atEnd = !c.atEnd;
        EXPECT_DOUBLE_EQ(map.positionToValue(c.position, c.reversed, &atEnd), c.value);
        EXPECT_EQ(atEnd, c.atEnd);
    }
    struct PositionCase
    {
        double value;
        bool reversed;
        int position;
    };
    const PositionCase toPosition[] = {
        {1, false, 10},     // round(9.99): the lower end is not subtracted
        {100, false, 999},
        {0, false, 0},
        {-50, false, 0},
        {500, false, 999},
        {100, true, 2},     // n - 999 + 1
        {0, true, 999},     // n + 1, clamped
        {NAN, false, 0},
    };
    for (const PositionCase& c : toPosition) {
        SCOPED_TRACE(testing::Message() << c.value << (c.reversed ? " reversed" : ""));
        EXPECT_EQ(map.valueToPosition(c.value, c.reversed), c.position);
    }
}

TEST(MathMap, MapsWithFewerThanTwoPositionsGiveTheirLowerValue)
{
    TLinearMap linear;
    TLogMap log;
    log.setRange(4, 4, 10);
    const struct
    {
        IMathMap* map;
        double lower;
        int count;
    } cases[] = {{&linear, 3, 1}, {&linear, 3, 0}, {&linear, 3, -4}, {&log, 4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        if (c.map == &linear)
            linear.setRange(3, 9, c.count);
        for (int position : {-1, 0, 1, 5}) {
            bool atEnd = false;
            EXPECT_EQ(c.map->positionToValue(position, false, &atEnd), c.lower);
            EXPECT_TRUE(atEnd);
            EXPECT_EQ(c.map->positionToValue(position, true), c.lower);
        }
        for (double value : {-1.0, 0.0, 3.0, 9.0, 100.0})
            EXPECT_EQ(c.map->valueToPosition(value, false), 0);
    }
    // A linear map whose upper end is 0 divides by it: positions stay in range.
    linear.setRange(-10, 0, 11);
    EXPECT_EQ(linear.valueToPosition(-5, false), 0);
    EXPECT_EQ(linear.valueToPosition(5, false), 10);
    EXPECT_EQ(linear.valueToPosition(0, false), 0);
}

} // namespace
