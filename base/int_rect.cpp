#include "base/int_rect.h"

#include <algorithm>
#include <cmath>

namespace Halvorn {

IntPoint IntRect::anchorPoint(int32 position) const
{
    const int32 cx = left + (right - left) / 2;
    const int32 cy = top + (bottom - top) / 2;
    switch (position) {
    case 0: return {cx, top};
    case 1: return {right, top};
    case 2: return {right, cy};
    case 3: return {right, bottom};
    case 4: return {cx, bottom};
    case 5: return {left, bottom};
    case 6: return {left, cy};
    case 7: return {left, top};
    default: return {cx, cy};
    }
}

void IntRect::moveTo(const IntPoint& topLeft)
{
    right += topLeft.x - left;
    bottom += topLeft.y - top;
    left = topLeft.x;
    top = topLeft.y;
}

void IntRect::inset(int32 l, int32 t, int32 r, int32 b)
{
    left += l;
    top += t;
    right -= r;
    bottom -= b;
}

void IntRect::centerHorizontally(const IntRect& other)
{
    const int32 w = width();
    left = other.left + (other.right + left - other.left - right) / 2;
    right = left + w;
}

void IntRect::centerVertically(const IntRect& other)
{
    const int32 h = height();
    top = other.top + (other.bottom + top - other.top - bottom) / 2;
    bottom = top + h;
}

void IntRect::centerIn(const IntRect& other)
{
    centerHorizontally(other);
    centerVertically(other);
}

bool IntRect::moveInside(const IntRect& other)
{
    if (width() > other.width() || height() > other.height())
        return false;
    int32 dx = 0;
    int32 dy = 0;
    if (left < other.left)
        dx = other.left - left;
    else if (right > other.right)
        dx = other.right - right;
    if (top < other.top)
        dy = other.top - top;
    else if (bottom > other.bottom)
        dy = other.bottom - bottom;
    moveTo({left + dx, top + dy});
    return true;
}

bool IntRect::unite(const IntRect& other)
{
    if (other.isEmpty())
        return false;
    if (isEmpty()) {
        *this = other;
        return true;
    }
    bound(other);
    return true;
}

bool IntRect::bound(const IntRect& other)
{
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return !isEmpty();
}

bool IntRect::contains(const IntRect& other) const
{
    return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
}

bool IntRect::subtract(const IntRect& other)
{
    if (other.contains(*this)) {
        clear();
        return false;
    }
    if (intersects(other)) {
        if (other.left <= left && other.right >= right) {
            if (other.top > top)
                bottom = other.top;
            else
                top = other.bottom;
        } else if (other.top <= top && other.bottom >= bottom) {
            if (other.left > left)
                right = other.left;
            else
                left = other.right;
        }
    }
    return !isEmpty();
}

bool IntRect::overlapsHorizontally(const IntRect& other) const
{
    return left <= other.right && other.left <= right;
}

bool IntRect::overlapsVertically(const IntRect& other) const
{
    return top <= other.bottom && other.top <= bottom;
}

bool IntRect::intersects(const IntRect& other) const
{
    return overlapsHorizontally(other) && overlapsVertically(other);
}

bool IntRect::intersection(const IntRect& other, IntRect& result) const
{
    const IntRect overlap {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                           std::min(bottom, other.bottom)};
    if (overlap.right < overlap.left || overlap.bottom < overlap.top) {
        result.clear();
        return false;
    }
    result = overlap;
    return true;
}

int32 IntRect::horizontalOverlap(const IntRect& other) const
{
    return std::max(0, std::min(right, other.right) - std::max(left, other.left));
}

int32 IntRect::verticalOverlap(const IntRect& other) const
{
    return std::max(0, std::min(bottom, other.bottom) - std::max(top, other.top));
}

bool IntRect::containsPoint(const IntPoint& p) const
{
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

bool IntRect::containsPoints(const IntPoint& p1, const IntPoint& p2) const
{
    return containsPoint(p1) && containsPoint(p2);
}

void IntRect::clampPoint(IntPoint& p) const
{
    p.x = std::max(left, std::min(p.x, right));
    p.y = std::max(top, std::min(p.y, bottom));
}

bool IntRect::clipLine(IntPoint& p1, IntPoint& p2) const
{
    if (containsPoints(p1, p2))
        return true;
    const double x1 = p1.x;
    const double y1 = p1.y;
    const double dx = double(p2.x) - x1;
    const double dy = double(p2.y) - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    double tEnter = 0;
    double tExit = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] < 0) {
            const double t = q[i] / p[i];
            if (t > tExit)
                return false;
            tEnter = std::max(tEnter, t);
        } else if (p[i] > 0) {
            const double t = q[i] / p[i];
            if (t < tEnter)
                return false;
            tExit = std::min(tExit, t);
        } else if (q[i] < 0) {
            return false; // parallel and outside
        }
    }
    if (tExit < 1)
        p2 = {int32(x1 + std::trunc(dx * tExit)), int32(y1 + std::trunc(dy * tExit))};
    if (tEnter > 0)
        p1 = {int32(x1 + std::trunc(dx * tEnter)), int32(y1 + std::trunc(dy * tEnter))};
    return true;
}

} // namespace Halvorn
