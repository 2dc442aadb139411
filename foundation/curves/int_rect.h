#pragma once

// The rectangle of the mouse actions (rubber bands, resizable frames,
// popups): right and bottom edges exclusive, so it covers
// left <= x < right and top <= y < bottom. With its hit test on the resize
// handles, resizing by a handle, and moving rectangles and points into bounds.

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QRectF>

#include <array>
#include <cstdint>

// The zones of the hit test; resizing takes the same values.
enum class ERectHandle : int32_t
{
    Outside = 0,
    Inside = 1, // away from the handles
    TopLeft = 2,
    TopRight = 3,
    BottomRight = 4,
    BottomLeft = 5,
    Top = 6,
    Right = 7,
    Bottom = 8,
    Left = 9,
};

struct TIntRect
{
    // Half the side of a handle square, in pixels.
    static constexpr int32_t kHandleMargin = 4;

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool operator==(const TIntRect&) const = default;

    // QRect's right and bottom edges are inclusive.
    static TIntRect fromQRect(const QRect& rect);
    QRect toQRect() const;

    // All four values 0.
    bool isNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }

    // With a null rectangle on either side the result is null. Disjoint
    // rectangles give left > right or top > bottom: test before use.
    void intersect(const TIntRect& other);
    // A null other changes nothing; a null rectangle becomes the other.
    void unite(const TIntRect& other);
    // Empty and inverted rectangles give Outside. With handles the
    // rectangle grows by the margin on every side and reports its corners
    // and edges.
    ERectHandle hitTest(int32_t x, int32_t y, bool handles) const;
    ERectHandle hitTest(const QPoint& point, bool handles) const { return hitTest(point.x(), point.y(), handles); }
    // Writes the rectangles (top, bottom, left and right bands, 0 to 4 of
    // them) that together cover this rectangle less the other; returns how
    // many. A disjoint other gives this rectangle itself.
    int subtract(const TIntRect& other, std::array<TIntRect, 4>& out) const;
    // The bands of a frame of the given thickness along the inside.
    int frame(int32_t thickness, std::array<TIntRect, 4>& out) const;
};

// Swaps left and right, and top and bottom, where they are inverted.
void NormalizeRect(TIntRect& rect);

// Moves the rectangle, without changing its size, into the bounds. One
// larger than the bounds ends flush with their right (bottom) edge and
// sticks out on the left (top).
void MoveRectInside(TIntRect& rect, const TIntRect& bounds);
QRect MoveRectInside(const QRect& rect, const QRect& bounds);
QRectF MoveRectInside(const QRectF& rect, const QRectF& bounds);

// The point itself when the rectangle holds it (corners inclusive), else
// each coordinate clamped to the rectangle's range.
QPoint ClampPointIntoRect(const QPoint& point, const QRect& rect);

// Moves the corner or edge of the handle by the offset (Outside and Inside
// change nothing), then normalizes; no side ends below 3.
QRectF ResizeRectByHandle(const QRectF& rect, ERectHandle handle, const QPointF& offset);

double PointDistance(const QPoint& a, const QPoint& b);
