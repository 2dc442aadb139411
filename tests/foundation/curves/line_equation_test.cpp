#include "foundation/curves/line_equation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using L = TLineEquation;

void ExpectLine(const TLineEquation& line, double slope, double intercept, int32_t kind)
{
    EXPECT_DOUBLE_EQ(line.slope, slope);
    EXPECT_DOUBLE_EQ(line.intercept, intercept);
    EXPECT_EQ(line.kind, kind);
}

TEST(LineEquation, ThroughPoints)
{
    struct Case
    {
        double x1, y1, x2, y2;
        double slope;
        double intercept;
        int32_t integerKind;
        int32_t doubleKind;
    };
    const Case cases[] = {
        {0, 0, 2, 2, 1, 0, L::kOblique, L::kOblique},
        {1, 3, 3, 7, 2, 1, L::kOblique, L::kOblique},
        {-1, 5, 4, 5, 0, 5, L::kHorizontal, L::kHorizontal},
        {3, 0, 3, 9, 3, 0, L::kVertical, L::kVertical},
        {1, 1, 3, 0, -0.5, 1.5, L::kOblique, L::kOblique},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        ExpectLine(L::throughPoints(QPoint(int(c.x1), int(c.y1)), QPoint(int(c.x2), int(c.y2))), c.slope, c.intercept,
                   c.integerKind);
        ExpectLine(L::throughPoints(c.x1, c.y1, c.x2, c.y2), c.slope, c.intercept, c.doubleKind);
    }
    // Two equal points: vertical in the integer form, none in the double form.
    ExpectLine(L::throughPoints(QPoint(1, 1), QPoint(1, 1)), 1, 0, L::kVertical);
    ExpectLine(L::throughPoints(1.0, 1.0, 1.0, 1.0), 0, 0, L::kNone);
    // Integer differences beyond 32 bits.
    ExpectLine(L::throughPoints(QPoint(-2000000000, 0), QPoint(2000000000, 4000000)), 0.001, 2000000, L::kOblique);
    ExpectLine(L::fromSlope(0, 4), 0, 4, L::kHorizontal);
    ExpectLine(L::fromSlope(-2, 4), -2, 4, L::kOblique);
}

TEST(LineEquation, DistanceTo)
{
    struct Case
    {
        TLineEquation line;
        double x, y;
        double distance;
    };
    const Case cases[] = {
        {L::throughPoints(0.0, 0.0, 2.0, 2.0), 0, 2, std::sqrt(2.0)},
        {L::throughPoints(0.0, 0.0, 2.0, 2.0), 5, 5, 0},
        {L::throughPoints(3.0, 0.0, 3.0, 1.0), 7, 100, 4},
        {L::throughPoints(3.0, 0.0, 3.0, 1.0), -1, 0, 4},
        {L::fromSlope(0, 2), 10, -1, 3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.line.distanceTo(c.x, c.y), c.distance, 1e-12);
}

TEST(LineEquation, Intersect)
{
    struct Case
    {
        const char* name;
        TLineEquation a;
        TLineEquation b;
        bool crosses;
        double x, y;
    };
    const TLineEquation diagonal = L::throughPoints(0.0, 0.0, 2.0, 2.0);
    const TLineEquation vertical = L::throughPoints(3.0, 0.0, 3.0, 1.0);
    const Case cases[] = {
        {"oblique", diagonal, L::fromSlope(-1, 4), true, 2, 2},
        {"vertical and oblique", vertical, diagonal, true, 3, 3},
        {"oblique and vertical", diagonal, vertical, true, 3, 3},
        {"vertical and horizontal", vertical, L::fromSlope(0, 7), true, 3, 7},
        {"two vertical", vertical, L::throughPoints(5.0, 0.0, 5.0, 1.0), false, 0, 0},
        {"parallel", diagonal, L::fromSlope(1, 3), false, 0, 0},
        {"same line", diagonal, diagonal, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x = -99, y = -99;
        EXPECT_EQ(c.a.intersect(c.b, x, y), c.crosses);
        if (c.crosses) {
            EXPECT_NEAR(x, c.x, 1e-12);
            EXPECT_NEAR(y, c.y, 1e-12);
        }
    }
}

TEST(LineEquation, PerpendicularThrough)
{
    ExpectLine(L::throughPoints(3.0, 0.0, 3.0, 1.0).perpendicularThrough(5, 6), 0, 6, L::kHorizontal);
    ExpectLine(L::fromSlope(0, 2).perpendicularThrough(5, 6), 5, 0, L::kVertical);
    ExpectLine(L::fromSlope(2, 1).perpendicularThrough(4, 3), -0.5, 5, L::kOblique);
}

TEST(LineEquation, Project)
{
    struct Case
    {
        TLineEquation line;
        QPoint point;
        QPoint projected;
    };
    const TLineEquation diagonal = L::throughPoints(QPoint(0, 0), QPoint(2, 2));
    const Case cases[] = {
        {diagonal, {0, 2}, {1, 1}},
        {diagonal, {-1, 0}, {-1, -1}}, // -0.5 rounds away from zero
        {diagonal, {1, 0}, {1, 1}},    // 0.5 too
        {diagonal, {3, 3}, {3, 3}},
        {L::throughPoints(QPoint(4, 0), QPoint(4, 10)), {9, 2}, {4, 2}},
        {L::fromSlope(0, -3), {9, 2}, {9, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << ", " << c.point.y());
        EXPECT_EQ(c.line.projectPoint(c.point), c.projected);
    }
    double x = 0, y = 2;
    EXPECT_TRUE(diagonal.project(x, y));
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 1);
}

} // namespace
