#pragma once

// Fills of the item delegates, menus, meter panes and scenes: shade
// brushes, gradient stops (stored in archives), gradients from value and
// colour stops, and gradient boxes of five shapes. The boxes (TIntRect)
// have exclusive right and bottom edges; every QRect is inclusive. Any
// thread that paints.

#include "foundation/curves/int_rect.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>

class QPainter;
class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

inline double AbsoluteValue(double x)
{
    return x < 0.0 ? -x : x;
}

// A grey that darkens and covers more with the strength: t = 0.7 * s, grey
// round((1 - t) * 255), alpha round(t * 255).
QBrush MakeShadeBrush(double strength);

struct TGradientStop
{
    double position = 0.0;
    QColor color;

    // A section under the key with "pos" and "col".
    void write(TArchiveSerializer& writer, TArchiveKey key) const;
    // False when the section is missing; a missing "pos" reads 0.0.
    bool read(TArchiveDeserializer& reader, TArchiveKey key);
};

// Value and colour.
using TValueColorStops = QList<QPair<double, QColor>>;

// From the rectangle's left to its right edge (horizontal, at y 0) or from
// its top to its bottom (at x 0); each stop where its value lies between
// the smallest and largest value (reversed: from the other end).
QLinearGradient MakeStopsGradient(bool horizontal, bool reversed, const QRect& rect, const TValueColorStops& stops);
QImage MakeStopsGradientImage(bool horizontal, const QSize& size, const TValueColorStops& stops);

// Shapes: 0 flat first colour; 1 first to second; 2 and 3 ten stops on a
// logarithmic curve from either end (shape parameter 0 means 0.3); 4 first,
// second, first.
void FillGradientBox(QPainter* painter, const QColor& first, const QColor& second, const TIntRect& box, bool vertical,
                     int shape, float parameter);
void FillGradientBoxHorizontal(QPainter* painter, const QColor& first, const QColor& second, const TIntRect& box,
                               int shape, float parameter);
// Vertical, and only when the box is not empty and meets the clip rectangle.
void FillGradientBoxClipped(QPainter* painter, const QColor& first, const QColor& second, const TIntRect& box,
                            const QRect& clip, int shape, float parameter);
// Shape 0 fills with two thirds of the brighter colour and one third of the darker one.
void FillBlendedBoxClipped(QPainter* painter, const QColor& first, const QColor& second, const TIntRect& box,
                           const QRect& clip, int shape, float parameter);
// From the bottom-left (first colour) to the top-left (second).
QBrush MakeVerticalGradientBrush(const QRect& rect, const QColor& first, const QColor& second);
