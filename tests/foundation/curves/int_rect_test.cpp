#include "foundation/curves/int_rect.h"

#include <gtest/gtest.h>

#include <vector>

// At global scope, beside TIntRect, so that lookup finds it.
static std::ostream& operator<<(std::ostream& out, const TIntRect& r)
{
    return out << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}

namespace {

TEST(IntRect, HitTest)
{
    struct Case
    {
        TIntRect rect;
        int x;
        int y;
        bool handles;
        ERectHandle zone;
    };
    const TIntRect r{0, 0, 100, 100};
    const Case cases[] = {
        {r, 50, 50, true, ERectHandle::Inside},
        {r, 0, 0, true, ERectHandle::TopLeft},
        {r, -4, -4, true, ERectHandle::TopLeft},
        {r, 99, 2, true, ERectHandle::TopRight},
        {r, 103, -4, true, ERectHandle::TopRight},
        {r, 100, 100, true, ERectHandle::BottomRight},
        {r, 2, 99, true, ERectHandle::BottomLeft},
        {r, 50, -4, true, ERectHandle::Top},
        {r, 50, 4, true, ERectHandle::Inside},
        {r, 2, 4, true, ERectHandle::Top},      // the top band includes top + 4 and comes before the left one
        {r, 50, 103, true, ERectHandle::Bottom},
        {r, 50, 96, true, ERectHandle::Bottom},
        {r, 96, 50, true, ERectHandle::Right},
        {r, 103, 50, true, ERectHandle::Right},
        {r, 3, 50, true, ERectHandle::Left},
        {r, 4, 50, true, ERectHandle::Inside},
        {r, 2, 96, true, ERectHandle::BottomLeft},
        {r, 2, 95, true, ERectHandle::Left},
        {r, 95, 95, true, ERectHandle::Inside},
        {r, 50, 104, true, ERectHandle::Outside},
        {r, 104, 50, true, ERectHandle::Outside},
        {r, -5, 50, true, ERectHandle::Outside},
        {r, 50, -5, true, ERectHandle::Outside},
        {r, 100, 50, false, ERectHandle::Outside},
        {r, 0, 0, false, ERectHandle::Inside},
        {r, 99, 99, false, ERectHandle::Inside},
        {r, -1, 50, false, ERectHandle::Outside},
        // Empty and inverted rectangles: outside, whatever the point.
        {{10, 10, 10, 20}, 10, 15, true, ERectHandle::Outside},
        {{10, 10, 20, 10}, 15, 10, false, ERectHandle::Outside},
        {{20, 20, 10, 10}, 15, 15, true, ERectHandle::Outside},
        {{}, 0, 0, true, ERectHandle::Outside},
        // A small rectangle is all handles.
        {{0, 0, 6, 6}, 3, 3, true, ERectHandle::TopLeft},
        {{0, 0, 6, 20}, 3, 10, true, ERectHandle::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect << " at " << c.x << ", " << c.y << (c.handles ? " handles" : ""));
        EXPECT_EQ(c.rect.hitTest(c.x, c.y, c.handles), c.zone);
        EXPECT_EQ(c.rect.hitTest(QPoint(c.x, c.y), c.handles), c.zone);
    }
}

TEST(IntRect, EveryPointNearARectangleHasAZone)
{
    const TIntRect r{10, 20, 30, 27};
    for (int y = 10; y < 37; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool grown = x >= 6 && x < 34 && y >= 16 && y < 31;
            const ERectHandle zone = r.hitTest(x, y, true);
            EXPECT_EQ(zone != ERectHandle::Outside, grown) << x << ", " << y;
        }
    }
}

void ExpectBands(const std::array<TIntRect, 4>& out, int n, const std::vector<TIntRect>& bands)
{
    ASSERT_EQ(n, int(bands.size()));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(out[size_t(i)], bands[size_t(i)]) << i;
}

TEST(IntRect, Subtract)
{
    struct Case
    {
        const char* name;
        TIntRect other;
        std::vector<TIntRect> bands;
    };
    const TIntRect r{0, 0, 100, 100};
    const Case cases[] = {
        {"middle gives four bands", {40, 40, 60, 60},
         {{0, 0, 100, 40}, {0, 60, 100, 100}, {0, 40, 40, 60}, {60, 40, 100, 60}}},
        {"cover gives none", {-10, -10, 110, 110}, {}},
        {"equal gives none", {0, 0, 100, 100}, {}},
        {"disjoint gives itself", {200, 0, 300, 100}, {{0, 0, 100, 100}}},
        {"touching edge is disjoint", {100, 0, 200, 100}, {{0, 0, 100, 100}}},
        {"left half", {-10, -10, 50, 110}, {{50, 0, 100, 100}}},
        {"top right corner", {50, -10, 110, 50}, {{0, 50, 100, 100}, {0, 0, 50, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<TIntRect, 4> out{};
        const int n = r.subtract(c.other, out);
        ExpectBands(out, n, c.bands);
    }
}

TEST(IntRect, Frame)
{
    struct Case
    {
        TIntRect rect;
        int thickness;
        std::vector<TIntRect> bands;
    };
    const Case cases[] = {
        {{0, 0, 100, 50}, 2, {{0, 0, 100, 2}, {0, 48, 100, 50}, {0, 2, 2, 48}, {98, 2, 100, 48}}},
        // The thickness is limited to half of each side.
        {{0, 0, 10, 4}, 3, {{0, 0, 10, 2}, {0, 2, 10, 4}, {0, 2, 3, 2}, {7, 2, 10, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect << " " << c.thickness);
        std::array<TIntRect, 4> out{};
        const int n = c.rect.frame(c.thickness, out);
        ExpectBands(out, n, c.bands);
    }
}

TEST(IntRect, IntersectAndUnite)
{
    struct Case
    {
        TIntRect a;
        TIntRect b;
        TIntRect intersection;
        TIntRect unionRect;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, {0, 0, 20, 20}},
        {{0, 0, 10, 10}, {}, {}, {0, 0, 10, 10}},
        {{}, {0, 0, 10, 10}, {}, {0, 0, 10, 10}},
        // Disjoint: inverted intersection, no further test.
        {{0, 0, 10, 10}, {20, 0, 30, 10}, {20, 0, 10, 10}, {0, 0, 30, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        TIntRect i = c.a;
        i.intersect(c.b);
        EXPECT_EQ(i, c.intersection);
        TIntRect u = c.a;
        u.unite(c.b);
        EXPECT_EQ(u, c.unionRect);
    }
}

TEST(IntRect, ConversionsAndNormalize)
{
    const QRect q(10, 20, 30, 40);
    const TIntRect r = TIntRect::fromQRect(q);
    EXPECT_EQ(r, (TIntRect{10, 20, 40, 60}));
    EXPECT_EQ(r.width(), 30);
    EXPECT_EQ(r.toQRect(), q);
    EXPECT_TRUE(TIntRect().isNull());
    EXPECT_FALSE((TIntRect{0, 0, 0, 1}).isNull());

    TIntRect inverted{30, 40, 10, 20};
    NormalizeRect(inverted);
    EXPECT_EQ(inverted, (TIntRect{10, 20, 30, 40}));
    TIntRect half{10, 40, 30, 20};
    NormalizeRect(half);
    EXPECT_EQ(half, (TIntRect{10, 20, 30, 40}));
}

TEST(IntRect, MoveRectInside)
{
    struct Case
    {
        TIntRect rect;
        TIntRect moved;
    };
    const TIntRect bounds{0, 0, 200, 100};
    const Case cases[] = {
        {{190, 10, 240, 20}, {150, 10, 200, 20}},   // 50 wide at 190
        {{-50, 10, 250, 20}, {-100, 10, 200, 20}},  // 300 wide: flush right, out on the left
        {{-30, -5, 20, 5}, {0, 0, 50, 10}},
        {{20, 95, 30, 115}, {20, 80, 30, 100}},
        {{20, 20, 30, 30}, {20, 20, 30, 30}},
        {{20, -50, 30, 250}, {20, -200, 30, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect);
        TIntRect r = c.rect;
        MoveRectInside(r, bounds);
        EXPECT_EQ(r, c.moved);
        EXPECT_EQ(MoveRectInside(c.rect.toQRect(), bounds.toQRect()), c.moved.toQRect());
        const QRectF f(c.rect.left, c.rect.top, c.rect.width(), c.rect.height());
        EXPECT_EQ(MoveRectInside(f, QRectF(0, 0, 200, 100)),
                  QRectF(c.moved.left, c.moved.top, c.moved.width(), c.moved.height()));
    }
}

TEST(IntRect, ClampPointIntoRect)
{
    const QRect rect(10, 10, 11, 11); // corners (10, 10) and (20, 20)
    struct Case
    {
        QPoint point;
        QPoint clamped;
    };
    const Case cases[] = {
        {{15, 15}, {15, 15}}, {{20, 20}, {20, 20}}, {{10, 10}, {10, 10}}, {{25, 15}, {20, 15}},
        {{5, 30}, {10, 20}},  {{-5, -5}, {10, 10}}, {{21, 21}, {20, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampPointIntoRect(c.point, rect), c.clamped) << c.point.x() << ", " << c.point.y();
}

TEST(IntRect, ResizeRectByHandle)
{
    struct Case
    {
        ERectHandle handle;
        QPointF offset;
        QRectF resized;
    };
    const QRectF r(10, 10, 100, 50);
    const Case cases[] = {
        {ERectHandle::Outside, {5, 5}, r},
        {ERectHandle::Inside, {5, 5}, r},
        {ERectHandle::TopLeft, {5, 6}, QRectF(15, 16, 95, 44)},
        {ERectHandle::TopRight, {5, 6}, QRectF(10, 16, 105, 44)},
        {ERectHandle::BottomRight, {5, 6}, QRectF(10, 10, 105, 56)},
        {ERectHandle::BottomLeft, {5, 6}, QRectF(15, 10, 95, 56)},
        {ERectHandle::Top, {5, 6}, QRectF(10, 16, 100, 44)},
        {ERectHandle::Right, {5, 6}, QRectF(10, 10, 105, 50)},
        {ERectHandle::Bottom, {5, 6}, QRectF(10, 10, 100, 56)},
        {ERectHandle::Left, {5, 6}, QRectF(15, 10, 95, 50)},
        // Past the opposite edge: normalized.
        {ERectHandle::Right, {-130, 0}, QRectF(-20, 10, 30, 50)},
        {ERectHandle::Top, {0, 70}, QRectF(10, 60, 100, 20)},
        // Too narrow or too low: 3.
        {ERectHandle::Right, {-99, 0}, QRectF(10, 10, 3, 50)},
        {ERectHandle::Left, {100, 0}, QRectF(110, 10, 3, 50)},
        {ERectHandle::Bottom, {0, -49.5}, QRectF(10, 10, 100, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.handle));
        EXPECT_EQ(ResizeRectByHandle(r, c.handle, c.offset), c.resized);
    }
}

TEST(IntRect, PointDistance)
{
    struct Case
    {
        QPoint a;
        QPoint b;
        double distance;
    };
    const Case cases[] = {
        {{0, 0}, {3, 4}, 5},
        {{-3, -4}, {0, 0}, 5},
        {{7, 7}, {7, 7}, 0},
        // Far apart: the squares do not fit 32 bits.
        {{0, 0}, {60000, 80000}, 100000},
        {{-2000000000, 0}, {2000000000, 0}, 4e9},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PointDistance(c.a, c.b), c.distance);
}

} // namespace
