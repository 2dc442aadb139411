#include "lib.qtx/source/dialogs/painting/line_painting.h"

#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/dialogs/painting/painter_scopes.h"

#include "dsp/vector/vector_conversion.h"
#include "foundation/curves/curve_resampling.h"

#include <QtCore/QHash>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionProgressBar>
#include <QtWidgets/QWidget>

#include <cmath>
#include <utility>

namespace {

int gCachedDpi = 0;

QFont LinePaintingStyleFont(int role, int variant)
{
    if (const TFontRegistry* fonts = TFontRegistry::instance())
        return fonts->font(role, variant);
    return QApplication::font();
}

using TGlyphKey = QPair<int, QRgb>;

QHash<TGlyphKey, QPair<QPixmap, QPixmap>>& GlyphCache()
{
    static QHash<TGlyphKey, QPair<QPixmap, QPixmap>> cache;
    return cache;
}

} // namespace

void DrawTextRows(QPainter* painter, const TTextRow* rows, int count, int yOffset)
{
    for (int i = 0; i < count; ++i) {
        if (!rows[i].text.isEmpty())
            painter->drawText(QPoint(rows[i].x, rows[i].y + yOffset), rows[i].text);
    }
}

void DrawScratchPolyline(QPainter* painter, const float* coordinates, int count)
{
    if (count < 2)
        return;
    QList<QPointF>& points = GetThreadDrawScratch().pointLists[0];
    points.resize(count);
    static_assert(sizeof(QPointF) == 2 * sizeof(double));
    VectorFloatToDouble(coordinates, reinterpret_cast<double*>(points.data()), 2 * count);
    DrawPolyline(painter, points.constData(), count);
}

void DrawPolyline(QPainter* painter, const QPointF* points, int count)
{
    if (count < 2)
        return;
    if (painter->pen().widthF() == 0) {
        painter->drawPolyline(points, count);
        return;
    }
    for (int i = 1; i < count; ++i)
        painter->drawLine(points[i - 1], points[i]);
}

QList<QPointF> ResamplePointList(const QList<QPointF>& points, int count, QList<QPointF>& result)
{
    result.clear();
    if (count <= 0 || points.isEmpty())
        return result;
    TCubicSplineCurve<double> curve;
    TCubicSplineCurve<double>::TPoints curvePoints;
    curvePoints.reserve(points.size());
    for (const QPointF& point : points)
        curvePoints.append({point.x(), point.y()});
    curve.build(curvePoints);
    const double first = points.first().x();
    const double last = points.last().x();
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double x = count == 1 ? first : first + (last - first) * i / (count - 1);
        result.append(QPointF(x, curve.valueAt(x)));
    }
    return result;
}

bool IsDrawableRun(const QList<QPointF>& points, int first, int count)
{
    return first >= 0 && count >= 2 && qsizetype(first) + count - 1 < points.size();
}

int LogicalDpi(const QWidget* widget)
{
    if (gCachedDpi != 0)
        return gCachedDpi;
    if (!QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) {
        if (widget && widget->windowHandle() && widget->windowHandle()->screen())
            return int(widget->windowHandle()->screen()->logicalDotsPerInch());
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            gCachedDpi = int(screen->logicalDotsPerInch());
            return gCachedDpi;
        }
    }
    gCachedDpi = 96;
    return gCachedDpi;
}

double ScaleByDpi(double length, const QWidget* widget)
{
    return LogicalDpi(widget) * length / 96.0;
}

int ScaleByDpiRounded(int length, const QWidget* widget)
{
    return int(std::round(ScaleByDpi(length, widget)));
}

void DrawProgressOverlay(QPainter* painter, const QRect& rect, const QString& text, float fraction)
{
    const TScopedPainterState state(painter);
    const QFont font = LinePaintingStyleFont(8, 0);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QSize size = metrics.size(Qt::TextSingleLine, text) + QSize(30, 10);
    QStyleOptionProgressBar option;
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    option.direction = QGuiApplication::layoutDirection();
    option.rect = QRect(rect.left() + (rect.width() - size.width()) / 2, rect.top() + (rect.height() - size.height()) / 2,
                        size.width(), size.height());
    option.fontMetrics = metrics;
    option.minimum = 0;
    option.maximum = 10000;
    option.progress = int(fraction * 10000);
    option.textAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    option.textVisible = true;
    option.text = text;
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &option, painter, nullptr);
}

void DrawVerticalLines(QPainter* painter, const QList<int>& xPositions, const QRect& box, int minimum, int maximum,
                       const QColor& color, const TLineStyle& style, QList<QPointF>& lines)
{
    lines.clear();
    for (const int x : xPositions) {
        if (x < minimum || x > maximum)
            continue;
        lines.append(QPointF(x, box.top()));
        lines.append(QPointF(x, box.bottom() - 1));
    }
    if (lines.isEmpty())
        return;
    painter->setPen(QPen(QBrush(color), style.width, Qt::PenStyle(style.penStyle), Qt::SquareCap, Qt::BevelJoin));
    painter->drawLines(lines.constData(), int(lines.size() / 2));
}

TLineStyle AdjustLineStyleForRatio(double devicePixelRatio, const TLineStyle& style)
{
    if (style.penStyle != Qt::DotLine || devicePixelRatio == std::floor(devicePixelRatio))
        return style;
    return TLineStyle{Qt::DashLine, style.width / 2};
}

void DrawMarchingAntsRect(QPainter* painter, const QRect& rect)
{
    static const QList<qreal> dashes = {3, 6};
    const TScopedPainterState state(painter);
    const QRect target = rect.adjusted(1, 1, 0, -1);
    painter->setBrush(Qt::transparent);
    painter->setPen(QPen(QBrush(QColor(255, 255, 0)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRect(target);
    QPen ants(QBrush(Qt::black), 2, Qt::CustomDashLine, Qt::SquareCap, Qt::BevelJoin);
    ants.setDashPattern(dashes);
    const uint32_t ticks = TheGuiApplication() ? TheGuiApplication()->tickCount() : 0;
    ants.setDashOffset(9 - int(ticks % 9));
    painter->setPen(ants);
    painter->drawRect(target);
}

QPair<QPixmap, QPixmap> GetTriangleGlyphs(double devicePixelRatio, const QColor& color)
{
    const TGlyphKey key(int(devicePixelRatio * 100), color.rgb());
    auto& cache = GlyphCache();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return it.value();
    const int side = int(devicePixelRatio * 16);
    QPixmap down(side, side);
    down.setDevicePixelRatio(devicePixelRatio);
    down.fill(Qt::transparent);
    {
        QPainter painter(&down);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::transparent, 0));
        painter.setBrush(color);
        const QPointF triangle[] = {{1, 0}, {15, 0}, {8, 10}};
        painter.drawPolygon(triangle, 3);
    }
    QPixmap up = down.transformed(QTransform::fromScale(1, -1), Qt::SmoothTransformation);
    up.setDevicePixelRatio(devicePixelRatio);
    const QPair<QPixmap, QPixmap> glyphs(down, up);
    cache.insert(key, glyphs);
    return glyphs;
}
