#pragma once

#include "base/types.h"

// A rectangle of signed 32-bit coordinates. Empty when left >= right or
// top >= bottom; a point is inside when left <= x < right and top <= y < bottom.
namespace Halvorn {

struct IntPoint
{
    int32 x = 0;
    int32 y = 0;
    bool operator==(const IntPoint&) const = default;
};

struct IntRect
{
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    bool operator==(const IntRect&) const = default;

    int32 width() const { return right - left; }
    int32 height() const { return bottom - top; }

    // 0 top centre, 1 top right, 2 centre right, 3 bottom right, 4 bottom
    // centre, 5 bottom left, 6 centre left, 7 top left, 8 (and any other) centre.
    IntPoint anchorPoint(int32 position) const;
    void moveTo(const IntPoint& topLeft);
    void inset(int32 d) { inset(d, d, d, d); }
    void inset(int32 dx, int32 dy) { inset(dx, dy, dx, dy); }
    void inset(int32 l, int32 t, int32 r, int32 b);
    void centerIn(const IntRect& other);
    void centerHorizontally(const IntRect& other);
    void centerVertically(const IntRect& other);
    // False when wider or taller than `other`; otherwise moved by the least amount.
    bool moveInside(const IntRect& other);
    bool unite(const IntRect& other);
    bool bound(const IntRect& other);
    bool isEmpty() const { return left >= right || top >= bottom; }
    void clear() { *this = IntRect(); }
    bool contains(const IntRect& other) const;
    bool subtract(const IntRect& other);
    bool intersects(const IntRect& other) const;
    bool overlapsHorizontally(const IntRect& other) const;
    bool overlapsVertically(const IntRect& other) const;
    bool intersection(const IntRect& other, IntRect& result) const;
    int32 horizontalOverlap(const IntRect& other) const;
    int32 verticalOverlap(const IntRect& other) const;
    bool containsPoint(const IntPoint& p) const;
    bool containsPoints(const IntPoint& p1, const IntPoint& p2) const;
    void clampPoint(IntPoint& p) const;

    // Cuts the segment p1-p2 to the rectangle in place (Liang-Barsky, right
    // and bottom edges included); false when no part of it lies inside.
    bool clipLine(IntPoint& p1, IntPoint& p2) const;
};

static_assert(sizeof(IntRect) == 16);
static_assert(sizeof(IntPoint) == 8);

} // namespace Halvorn
