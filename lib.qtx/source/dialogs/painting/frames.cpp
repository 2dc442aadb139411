#include "lib.qtx/source/dialogs/painting/frames.h"

#include "lib.qtx/source/dialogs/painting/fills.h"
#include "lib.qtx/source/dialogs/painting/painter_scopes.h"
#include "lib.qtx/source/dialogs/painting/style_image.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QPolygon>

#include <climits>
#include <cmath>

namespace {

bool HasArea(const QRectF& rect)
{
    return rect.width() >= 1.0 && rect.height() >= 1.0 && rect.width() <= double(INT_MAX)
           && rect.height() <= double(INT_MAX);
}

} // namespace

void DrawInsetFrame(QPainter* painter, const QColor& color, const QRect& rect, bool innerShadow, bool softCorners)
{
    if (!painter)
        return;
    if (innerShadow) {
        const QPixmap shadow = StyleImage(QStringLiteral("controls/frame/inner_shadow"));
        DrawNinePatch(shadow, painter, rect, shadow.rect(), 4, 4, 4, 4);
    }
    const bool antialiasing = painter->testRenderHint(QPainter::Antialiasing);
    if (!antialiasing)
        painter->setRenderHint(QPainter::Antialiasing, true);
    const QPen previous = painter->pen();
    painter->setPen(color);
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.right();
    const int b = rect.bottom();
    if (softCorners) {
        painter->drawLine(l + 1, t, r - 1, t);
        painter->drawLine(l + 1, b, r - 1, b);
        painter->drawLine(l, t + 1, l, b - 1);
        painter->drawLine(r, t + 1, r, b - 1);
        QColor faint = color;
        faint.setAlpha(65);
        painter->setPen(faint);
        const QPoint corners[] = {{l, t},         {r, t},         {l, b},         {r, b},
                                  {l + 1, t + 1}, {r - 1, t + 1}, {l + 1, b - 1}, {r - 1, b - 1}};
        painter->drawPoints(corners, 8);
    } else {
        painter->drawLine(l, t, r, t);
        painter->drawLine(l, b, r, b);
        painter->drawLine(l, t, l, b);
        painter->drawLine(r, t, r, b);
    }
    painter->setPen(previous);
    if (!antialiasing)
        painter->setRenderHint(QPainter::Antialiasing, false);
}

void DrawFilledFrame(QPainter* painter, const QRect& rect, const QColor& frameColor, const QColor& fillColor,
                     bool softCorners)
{
    if (!painter)
        return;
    if (fillColor.isValid() && !frameColor.isValid()) {
        painter->fillRect(rect, fillColor);
        return;
    }
    if (!frameColor.isValid())
        return;
    if (fillColor.isValid())
        painter->fillRect(rect.adjusted(1, 1, -1, -1), fillColor);
    DrawInsetFrame(painter, frameColor, rect, false, softCorners);
}

void FillTriangle(QPainter* painter, const QPoint& a, const QPoint& b, const QPoint& c, const QColor& color)
{
    if (!painter)
        return;
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    painter->setPen(color);
    painter->setBrush(color);
    const QPoint points[] = {a, b, c};
    painter->drawPolygon(points, 3, Qt::OddEvenFill);
    painter->setPen(pen);
    painter->setBrush(brush);
}

void DrawRoundedBox(QPainter* painter, const QRect& rect, const QColor& first, const QColor& second, double radius)
{
    if (!painter)
        return;
    const TScopedPainterState state(painter);
    if (radius > 0.0 && !painter->testRenderHint(QPainter::Antialiasing))
        painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    if (first == second) {
        if (radius <= 0.0)
            painter->fillRect(rect, first);
        else
            DrawRoundedRect(painter, rect, 0, radius, QColor(), QBrush(first));
        return;
    }
    const QBrush brush = MakeVerticalGradientBrush(rect, first, second);
    if (radius <= 0.0) {
        painter->setBrush(brush);
        painter->drawRect(rect);
    } else {
        DrawRoundedRect(painter, rect, 0, radius, QColor(), brush);
    }
}

void DrawRoundedRect(QPainter* painter, const QRect& rect, int penWidth, double radius, const QColor& penColor,
                     const QBrush& brush)
{
    if (!painter)
        return;
    const TScopedPainterState state(painter);
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (penWidth != 0) {
        QPen pen(penColor);
        if (penWidth != 1)
            pen.setWidth(penWidth);
        painter->setPen(pen);
    } else {
        painter->setPen(Qt::NoPen);
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius, Qt::AbsoluteSize);
    painter->setClipPath(path, Qt::IntersectClip);
    painter->setBrush(brush);
    painter->drawPath(path);
}

void DrawPixmapPart(const QPixmap& pixmap, QPainter* painter, const QRectF& target, const QRectF& source)
{
    if (painter && HasArea(target) && HasArea(source))
        painter->drawPixmap(target, pixmap, source);
}

void DrawNinePatch(const QPixmap& pixmap, QPainter* painter, const QRect& target, const QRect& source, int left,
                   int top, int right, int bottom)
{
    if (!painter || pixmap.isNull() || source.height() < top + bottom)
        return;
    // Drawn at the source's own size, a direction needs no margins.
    if (target.width() == source.width())
        left = right = 0;
    if (target.height() == source.height())
        top = bottom = 0;
    if (target.isEmpty())
        return;
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        painter->drawPixmap(target, pixmap, source);
        return;
    }
    const double ratio = pixmap.devicePixelRatio();
    const auto sourceMargin = [ratio](int margin) { return ratio > 1.0 ? int(std::lround(margin * ratio)) : margin; };
    const int tx[4] = {target.left(), target.left() + left, target.right() + 1 - right, target.right() + 1};
    const int ty[4] = {target.top(), target.top() + top, target.bottom() + 1 - bottom, target.bottom() + 1};
    const int sx[4] = {source.left(), source.left() + sourceMargin(left), source.right() + 1 - sourceMargin(right),
                       source.right() + 1};
    const int sy[4] = {source.top(), source.top() + sourceMargin(top), source.bottom() + 1 - sourceMargin(bottom),
                       source.bottom() + 1};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(tx[column], ty[row], tx[column + 1] - tx[column], ty[row + 1] - ty[row]);
            const QRectF from(sx[column], sy[row], sx[column + 1] - sx[column], sy[row + 1] - sy[row]);
            DrawPixmapPart(pixmap, painter, to, from);
        }
    }
}
