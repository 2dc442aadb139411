#include "base/int_rect.h"

#include <gtest/gtest.h>

using namespace Halvorn;

namespace Halvorn {

static std::ostream& operator<<(std::ostream& out, const IntPoint& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

static std::ostream& operator<<(std::ostream& out, const IntRect& r)
{
    return out << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "]";
}

} // namespace Halvorn

TEST(IntRectTest, ClipLine)
{
    struct Case
    {
        IntRect rect;
        IntPoint p1, p2;
        bool visible;
        IntPoint clipped1, clipped2;
    };
    const IntRect box {0, 0, 10, 10};
    const Case cases[] = {
        {box, {-5, 5}, {15, 5}, true, {0, 5}, {10, 5}},
        {box, {-5, -5}, {-1, 20}, false, {-5, -5}, {-1, 20}},
        {box, {10, 5}, {10, 8}, true, {10, 5}, {10, 8}}, // on the right edge
        {box, {3, 3}, {3, 3}, true, {3, 3}, {3, 3}},     // a single inside point
        {box, {2, 2}, {7, 8}, true, {2, 2}, {7, 8}},
        {box, {0, 0}, {3, 20}, true, {0, 0}, {1, 10}}, // truncated toward zero
        {box, {5, -10}, {5, 30}, true, {5, 0}, {5, 10}},
        {box, {20, 5}, {30, 5}, false, {20, 5}, {30, 5}},
        {box, {-3, 5}, {-3, 5}, false, {-3, 5}, {-3, 5}},
        {box, {15, 15}, {-5, -5}, true, {10, 10}, {0, 0}},
    };
    for (const Case& c : cases) {
        IntPoint p1 = c.p1;
        IntPoint p2 = c.p2;
        EXPECT_EQ(c.rect.clipLine(p1, p2), c.visible) << c.p1 << "-" << c.p2;
        EXPECT_EQ(p1, c.clipped1) << c.p1 << "-" << c.p2;
        EXPECT_EQ(p2, c.clipped2) << c.p1 << "-" << c.p2;
    }
}

TEST(IntRectTest, AnchorPoints)
{
    const IntRect r {0, 0, 11, 21};
    const IntPoint expected[] = {{5, 0}, {11, 0}, {11, 10}, {11, 21}, {5, 21}, {0, 21}, {0, 10}, {0, 0}, {5, 10}};
    for (int32 position = 0; position < 9; ++position)
        EXPECT_EQ(r.anchorPoint(position), expected[position]) << position;
}

TEST(IntRectTest, MovingAndInsetting)
{
    IntRect r {1, 2, 5, 8};
    r.moveTo({10, 20});
    EXPECT_EQ(r, (IntRect {10, 20, 14, 26}));
    r.inset(1);
    EXPECT_EQ(r, (IntRect {11, 21, 13, 25}));
    r.inset(-1, -2);
    EXPECT_EQ(r, (IntRect {10, 19, 14, 27}));
    r.inset(1, 2, 3, 4);
    EXPECT_EQ(r, (IntRect {11, 21, 11, 23}));

    IntRect inner {0, 0, 4, 2};
    inner.centerIn({10, 10, 20, 20});
    EXPECT_EQ(inner, (IntRect {13, 14, 17, 16}));
    IntRect horizontal {0, 0, 4, 2};
    horizontal.centerHorizontally({10, 10, 20, 20});
    EXPECT_EQ(horizontal, (IntRect {13, 0, 17, 2}));
    IntRect vertical {0, 0, 4, 2};
    vertical.centerVertically({10, 10, 20, 20});
    EXPECT_EQ(vertical, (IntRect {0, 14, 4, 16}));
}

TEST(IntRectTest, MoveInside)
{
    struct Case
    {
        IntRect rect;
        bool ok;
        IntRect moved;
    };
    const IntRect area {0, 0, 100, 50};
    const Case cases[] = {
        {{-10, 5, 10, 15}, true, {0, 5, 20, 15}},
        {{90, 45, 110, 55}, true, {80, 40, 100, 50}},
        {{10, 10, 20, 20}, true, {10, 10, 20, 20}},
        {{0, 0, 101, 10}, false, {0, 0, 101, 10}},
        {{0, 0, 10, 51}, false, {0, 0, 10, 51}},
    };
    for (const Case& c : cases) {
        IntRect r = c.rect;
        EXPECT_EQ(r.moveInside(area), c.ok) << c.rect;
        EXPECT_EQ(r, c.moved) << c.rect;
    }
}

TEST(IntRectTest, UniteAndBound)
{
    IntRect r {0, 0, 10, 10};
    EXPECT_FALSE(r.unite({5, 5, 5, 9}));
    EXPECT_EQ(r, (IntRect {0, 0, 10, 10}));
    EXPECT_TRUE(r.unite({5, 5, 20, 8}));
    EXPECT_EQ(r, (IntRect {0, 0, 20, 10}));
    IntRect empty;
    EXPECT_TRUE(empty.unite({3, 3, 4, 4}));
    EXPECT_EQ(empty, (IntRect {3, 3, 4, 4}));

    IntRect bounded {5, 5, 5, 5};
    EXPECT_TRUE(bounded.bound({7, 7, 9, 9})); // no emptiness test: grows from (5, 5)
    EXPECT_EQ(bounded, (IntRect {5, 5, 9, 9}));
}

TEST(IntRectTest, ContainmentAndOverlap)
{
    const IntRect r {0, 0, 10, 10};
    EXPECT_TRUE(r.contains({0, 0, 10, 10}));
    EXPECT_FALSE(r.contains({0, 0, 11, 10}));
    EXPECT_TRUE(r.intersects({10, 10, 20, 20})) << "touching edges count";
    EXPECT_FALSE(r.intersects({11, 0, 20, 10}));
    EXPECT_TRUE(r.overlapsHorizontally({10, 50, 12, 60}));
    EXPECT_FALSE(r.overlapsVertically({10, 50, 12, 60}));
    EXPECT_EQ(r.horizontalOverlap({5, 0, 20, 1}), 5);
    EXPECT_EQ(r.verticalOverlap({0, 20, 1, 30}), 0);

    IntRect out {1, 1, 1, 1};
    EXPECT_TRUE(r.intersection({5, 5, 15, 15}, out));
    EXPECT_EQ(out, (IntRect {5, 5, 10, 10}));
    EXPECT_TRUE(r.intersection({10, 0, 20, 10}, out));
    EXPECT_EQ(out, (IntRect {10, 0, 10, 10}));
    EXPECT_FALSE(r.intersection({11, 0, 20, 10}, out));
    EXPECT_EQ(out, IntRect {});

    EXPECT_TRUE(r.containsPoint({0, 9}));
    EXPECT_FALSE(r.containsPoint({10, 5}));
    EXPECT_FALSE(r.containsPoints({1, 1}, {10, 1}));
    IntPoint p {-4, 12};
    r.clampPoint(p);
    EXPECT_EQ(p, (IntPoint {0, 10}));
    EXPECT_TRUE((IntRect {0, 0, 0, 5}).isEmpty());
}

TEST(IntRectTest, Subtract)
{
    struct Case
    {
        IntRect other;
        bool remains;
        IntRect result;
    };
    const IntRect r {0, 0, 10, 10};
    const Case cases[] = {
        {{-1, -1, 11, 11}, false, {}},          // covered
        {{-5, 6, 15, 20}, true, {0, 0, 10, 6}},  // full width, band below the top
        {{-5, -2, 15, 4}, true, {0, 4, 10, 10}}, // full width, band from the top
        {{7, -5, 20, 20}, true, {0, 0, 7, 10}},  // full height on the right
        {{-5, -5, 3, 20}, true, {3, 0, 10, 10}}, // full height on the left
        {{2, 2, 4, 4}, true, {0, 0, 10, 10}},    // a hole cannot be cut
        {{20, 20, 30, 30}, true, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        IntRect copy = r;
        EXPECT_EQ(copy.subtract(c.other), c.remains) << c.other;
        EXPECT_EQ(copy, c.result) << c.other;
    }
}
