#pragma once

// Frames and shapes of the item delegates, menus, style and scenes: inset
// frames with soft corners and an inner shadow, filled frames, triangles,
// rounded boxes and nine-patch pixmaps. Rectangles are inclusive QRects.
// Any thread that paints (the inner shadow image comes from the style
// layer's look-up, made on the main thread).

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtGui/QBrush>
#include <QtGui/QColor>

class QPainter;
class QPixmap;

// The frame in the colour; soft corners leave the corner pixels to a faint
// touch of the colour; the inner shadow is the style's nine-patch image.
void DrawInsetFrame(QPainter* painter, const QColor& color, const QRect& rect, bool innerShadow, bool softCorners);
// A valid fill without frame fills the whole rectangle; with a frame the
// fill stays inside it. Invalid colours draw nothing.
void DrawFilledFrame(QPainter* painter, const QRect& rect, const QColor& frameColor, const QColor& fillColor,
                     bool softCorners);
// Filled in the colour; the painter's pen and brush are left as they were.
void FillTriangle(QPainter* painter, const QPoint& a, const QPoint& b, const QPoint& c, const QColor& color);
// Equal colours fill flat, different ones with the vertical gradient; a
// radius above 0 rounds the corners.
void DrawRoundedBox(QPainter* painter, const QRect& rect, const QColor& first, const QColor& second, double radius);
// Pen width 0 draws no outline.
void DrawRoundedRect(QPainter* painter, const QRect& rect, int penWidth, double radius, const QColor& penColor,
                     const QBrush& brush);
// Nothing unless both rectangles have a width and height of at least 1.
void DrawPixmapPart(const QPixmap& pixmap, QPainter* painter, const QRectF& target, const QRectF& source);
// Corners copied at the margins' size, edges stretched one way, the centre
// both ways. A source lower than its top and bottom margins draws nothing.
void DrawNinePatch(const QPixmap& pixmap, QPainter* painter, const QRect& target, const QRect& source, int left,
                   int top, int right, int bottom);
