#include "foundation/curves/curve_resampling.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TPair = std::pair<double, double>;

void ExpectPoints(const TCurvePoints& actual, const TCurvePoints& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-12);
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-12);
    }
}

using TResampler = void (*)(const TCurvePoints&, int, TCurvePoints&);

struct TCase
{
    const char* name;
    TResampler resample;
    TCurvePoints points;
    int count;
    TCurvePoints expected;
};

TEST(CurveResampling, Table)
{
    const TCase cases[] = {
        {"linear three samples", ResampleLinear, {{0, 0}, {1, 10}}, 3, {{0, 0}, {0.5, 5}, {1, 10}}},
        {"linear unit steps", ResampleLinear, {{0, 0}, {1, 4}, {2, 2}}, 5,
         {{0, 0}, {0.5, 2}, {1, 4}, {1.5, 3}, {2, 2}}},
        {"linear no samples", ResampleLinear, {{0, 0}, {1, 10}}, 0, {}},
        {"linear negative count", ResampleLinear, {{0, 0}, {1, 10}}, -3, {}},
        {"linear one sample", ResampleLinear, {{2, 7}, {3, 10}}, 1, {{2, 7}}},
        {"linear no points", ResampleLinear, {}, 3, {{0, 0}, {0, 0}, {0, 0}}},
        {"linear one point repeats", ResampleLinear, {{4, 9}}, 3, {{4, 9}, {4, 9}, {4, 9}}},
        {"spline no samples", ResampleSpline, {{0, 0}, {1, 1}, {2, 0}}, 0, {}},
        {"spline one sample", ResampleSpline, {{2, 7}, {3, 10}}, 1, {{2, 7}}},
        {"spline two points is a line", ResampleSpline, {{0, 1}, {4, 9}}, 5, {{0, 1}, {1, 3}, {2, 5}, {3, 7}, {4, 9}}},
        {"spline no points", ResampleSpline, {}, 2, {{0, 0}, {0, 0}}},
        {"spline one point", ResampleSpline, {{4, 9}}, 3, {{0, 0}, {0, 0}, {0, 0}}},
        {"spline one point one sample", ResampleSpline, {{4, 9}}, 1, {{0, 0}}},
        {"spline equal x", ResampleSpline, {{0, 0}, {1, 5}, {1, 6}, {3, 1}}, 4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"spline falling x", ResampleSpline, {{2, 5}, {0, 1}}, 3, {{2, 0}, {1, 0}, {0, 0}}},
        {"spline unbuildable one sample", ResampleSpline, {{2, 5}, {0, 1}}, 1, {{0, 0}}},
        {"spline NaN x", ResampleSpline, {{0, 5}, {NAN, 1}, {2, 3}}, 2, {{0, 0}, {2, 0}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCurvePoints output = {{99, 99}};
        c.resample(c.points, c.count, output);
        ExpectPoints(output, c.expected);
    }
}

TEST(CurveResampling, SplinePassesThroughThePointsSymmetrically)
{
    TCurvePoints output;
    ResampleSpline({{0, 0}, {1, 1}, {2, 0}}, 5, output);
    ASSERT_EQ(output.size(), 5);
    EXPECT_NEAR(output[0].second, 0, 1e-12);
    EXPECT_NEAR(output[2].second, 1, 1e-12);
    EXPECT_NEAR(output[4].second, 0, 1e-12);
    EXPECT_NEAR(output[1].second, output[3].second, 1e-12);
    // Natural spline: M1 = -3, so the value at 0.5 is 0.6875.
    EXPECT_NEAR(output[1].second, 0.6875, 1e-12);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(output[k].first, 0.5 * k, 1e-12);
}

TEST(CurveResampling, SplineIsNaturalAndSmooth)
{
    // Unevenly spaced points: at the inner points the spline's slopes from
    // both sides agree, and the curvature is 0 at the ends.
    const TCurvePoints points = {{0, 1}, {0.5, 3}, {2, -1}, {3.5, 2}, {4, 0}};
    TCubicSplineCurve<double> spline;
    ASSERT_TRUE(spline.build(points));
    const double h = 1e-6;
    for (const TPair& p : points)
        EXPECT_NEAR(spline.valueAt(p.first), p.second, 1e-12);
    for (int i = 1; i < 4; ++i) {
        const double x = points[i].first;
        const double left = (spline.valueAt(x) - spline.valueAt(x - h)) / h;
        const double right = (spline.valueAt(x + h) - spline.valueAt(x)) / h;
        EXPECT_NEAR(left, right, 1e-4) << x;
    }
    for (double end : {0.0, 4.0}) {
        const double second = (spline.valueAt(end + 1e-4) - 2 * spline.valueAt(end) + spline.valueAt(end - 1e-4)) / 1e-8;
        EXPECT_NEAR(second, 0, 1e-3) << end;
    }
}

TEST(CurveResampling, SplineBuildRefusesBadPoints)
{
    TCubicSplineCurve<double> spline;
    EXPECT_FALSE(spline.isValid());
    EXPECT_EQ(spline.valueAt(1), 0);
    EXPECT_TRUE(spline.build({{0, 0}, {1, 1}}));
    EXPECT_TRUE(spline.isValid());
    EXPECT_FALSE(spline.build({{0, 0}, {0, 1}}));
    EXPECT_FALSE(spline.isValid());
    EXPECT_EQ(spline.valueAt(0.5), 0);
    EXPECT_FALSE(spline.build({{0, 0}}));
}

TEST(CurveResampling, SplineContinuesBeyondTheEnds)
{
    // With two points the spline is a line, so it extends as one.
    TCubicSplineCurve<double> spline;
    ASSERT_TRUE(spline.build({{0, 0}, {2, 4}}));
    EXPECT_NEAR(spline.valueAt(-1), -2, 1e-12);
    EXPECT_NEAR(spline.valueAt(5), 10, 1e-12);
}

TEST(CurveResampling, OutputMayBeThePointList)
{
    TCurvePoints points = {{0, 0}, {1, 10}};
    ResampleLinear(points, 3, points);
    ExpectPoints(points, {{0, 0}, {0.5, 5}, {1, 10}});
    TCurvePoints spline = {{0, 1}, {4, 9}};
    ResampleSpline(spline, 3, spline);
    ExpectPoints(spline, {{0, 1}, {2, 5}, {4, 9}});
}

TEST(CurveResampling, FloatSplineMatchesTheDoubleOne)
{
    const TCurvePointsF points = {{0.f, 0.f}, {1.f, 1.f}, {2.f, 0.f}, {3.5f, 2.f}};
    const TCurvePoints pointsD = {{0, 0}, {1, 1}, {2, 0}, {3.5, 2}};
    TCurvePointsF output;
    TCurvePoints outputD;
    ResampleSplineFloat(points, 8, output);
    ResampleSpline(pointsD, 8, outputD);
    ASSERT_EQ(output.size(), 8);
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(output[k].first, outputD[k].first, 1e-5);
        EXPECT_NEAR(output[k].second, outputD[k].second, 1e-5);
    }
    TCurvePointsF none;
    ResampleSplineFloat({{1.f, 1.f}, {1.f, 2.f}}, 2, none);
    EXPECT_EQ(none, (TCurvePointsF{{1.f, 0.f}, {1.f, 0.f}}));
}

TEST(CurveResampling, LinearFindsTheSegmentOfEverySample)
{
    // Many points: the binary search must pick the segment below each x.
    TCurvePoints points;
    for (int i = 0; i <= 100; ++i)
        points.append({double(i), double(i * i)});
    TCurvePoints output;
    ResampleLinear(points, 201, output);
    ASSERT_EQ(output.size(), 201);
    for (int k = 0; k <= 200; ++k) {
        const double x = 0.5 * k;
        const int i = std::min(int(x), 99);
        const double expected = i * i + ((i + 1) * (i + 1) - i * i) * (x - i);
        EXPECT_NEAR(output[k].second, expected, 1e-9) << k;
    }
}

} // namespace
