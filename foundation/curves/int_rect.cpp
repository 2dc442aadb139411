#include "foundation/curves/int_rect.h"

#include <algorithm>
#include <cmath>
#include <utility>

TIntRect TIntRect::fromQRect(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

QRect TIntRect::toQRect() const
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void TIntRect::intersect(const TIntRect& other)
{
    if (isNull())
        return;
    if (other.isNull()) {
        *this = TIntRect();
        return;
    }
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
}

void TIntRect::unite(const TIntRect& other)
{
    if (other.isNull())
        return;
    if (isNull()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

ERectHandle TIntRect::hitTest(int32_t x, int32_t y, bool handles) const
{
    if (left >= right || top >= bottom)
        return ERectHandle::Outside;
    if (!handles)
        return left <= x && x < right && top <= y && y < bottom ? ERectHandle::Inside : ERectHandle::Outside;

    // 64-bit so that a rectangle at the ends of the coordinate range cannot overflow.
    const int64_t m = kHandleMargin;
    const int64_t l = left, t = top, r = right, b = bottom;
    if (!(l - m <= x && x < r + m && t - m <= y && y < b + m))
        return ERectHandle::Outside;
    if (l + m <= x && x < r - m && t + m <= y && y < b - m)
        return ERectHandle::Inside;

    const bool leftRange = l - m <= x && x < l + m;
    const bool rightRange = r - m <= x && x < r + m;
    const bool topRange = t - m <= y && y < t + m;
    const bool bottomRange = b - m <= y && y < b + m;
    if (leftRange && topRange)
        return ERectHandle::TopLeft;
    if (rightRange && topRange)
        return ERectHandle::TopRight;
    if (rightRange && bottomRange)
        return ERectHandle::BottomRight;
    if (leftRange && bottomRange)
        return ERectHandle::BottomLeft;

    if (t - m <= y && y <= t + m)
        return ERectHandle::Top;
    if (bottomRange)
        return ERectHandle::Bottom;
    if (l - m <= x && x <= l + m)
        return ERectHandle::Left;
    if (rightRange)
        return ERectHandle::Right;
    return ERectHandle::Outside; // not reached: the zones cover the grown rectangle
}

int TIntRect::subtract(const TIntRect& other, std::array<TIntRect, 4>& out) const
{
    const TIntRect& o = other;
    if (!(left < o.right && o.left < right && top < o.bottom && o.top < bottom)) {
        out[0] = *this;
        return 1;
    }
    int n = 0;
    const int32_t bandTop = std::max(top, o.top);
    const int32_t bandBottom = std::min(bottom, o.bottom);
    if (top < o.top)
        out[n++] = {left, top, right, o.top};
    if (o.bottom < bottom)
        out[n++] = {left, o.bottom, right, bottom};
    if (left < o.left)
        out[n++] = {left, bandTop, o.left, bandBottom};
    if (o.right < right)
        out[n++] = {o.right, bandTop, right, bandBottom};
    return n;
}

int TIntRect::frame(int32_t thickness, std::array<TIntRect, 4>& out) const
{
    const int32_t dx = std::min(thickness, (right - left) / 2);
    const int32_t dy = std::min(thickness, (bottom - top) / 2);
    return subtract({left + dx, top + dy, right - dx, bottom - dy}, out);
}

void NormalizeRect(TIntRect& rect)
{
    if (rect.right < rect.left)
        std::swap(rect.left, rect.right);
    if (rect.bottom < rect.top)
        std::swap(rect.top, rect.bottom);
}

void MoveRectInside(TIntRect& rect, const TIntRect& bounds)
{
    const int32_t width = rect.width();
    const int32_t height = rect.height();
    rect.right = std::min(bounds.right, rect.right + std::max(0, bounds.left - rect.left));
    rect.left = rect.right - width;
    rect.bottom = std::min(bounds.bottom, rect.bottom + std::max(0, bounds.top - rect.top));
    rect.top = rect.bottom - height;
}

QRect MoveRectInside(const QRect& rect, const QRect& bounds)
{
    TIntRect moved = TIntRect::fromQRect(rect);
    MoveRectInside(moved, TIntRect::fromQRect(bounds));
    return moved.toQRect();
}

QRectF MoveRectInside(const QRectF& rect, const QRectF& bounds)
{
    const double x = std::min(bounds.x() + bounds.width(), std::max(bounds.x(), rect.x()) + rect.width()) - rect.width();
    const double y
        = std::min(bounds.y() + bounds.height(), std::max(bounds.y(), rect.y()) + rect.height()) - rect.height();
    return QRectF(x, y, rect.width(), rect.height());
}

QPoint ClampPointIntoRect(const QPoint& point, const QRect& rect)
{
    if (rect.contains(point))
        return point;
    return QPoint(std::min(std::max(point.x(), rect.left()), rect.right()),
                  std::min(std::max(point.y(), rect.top()), rect.bottom()));
}

QRectF ResizeRectByHandle(const QRectF& rect, ERectHandle handle, const QPointF& offset)
{
    QRectF r = rect;
    switch (handle) {
    case ERectHandle::TopLeft: r.setTopLeft(r.topLeft() + offset); break;
    case ERectHandle::TopRight: r.setTopRight(r.topRight() + offset); break;
    case ERectHandle::BottomRight: r.setBottomRight(r.bottomRight() + offset); break;
    case ERectHandle::BottomLeft: r.setBottomLeft(r.bottomLeft() + offset); break;
    case ERectHandle::Top: r.setTop(r.top() + offset.y()); break;
    case ERectHandle::Right: r.setWidth(r.width() + offset.x()); break;
    case ERectHandle::Bottom: r.setHeight(r.height() + offset.y()); break;
    case ERectHandle::Left: r.setLeft(r.left() + offset.x()); break;
    case ERectHandle::Outside:
    case ERectHandle::Inside: break;
    }
    r = r.normalized();
    if (r.width() < 3)
        r.setWidth(3);
    if (r.height() < 3)
        r.setHeight(3);
    return r;
}

double PointDistance(const QPoint& a, const QPoint& b)
{
    // In doubles: 32-bit squares overflow from 46341 pixels apart.
    const double dx = double(int64_t(a.x()) - b.x());
    const double dy = double(int64_t(a.y()) - b.y());
    return std::sqrt(dx * dx + dy * dy);
}
