#include "lib.qtx/source/dialogs/painting/line_painting.h"

#include "lib.qtx/source/dialogs/painting/painter_scopes.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace {

// Counts the drawing calls that reach the engine.
class TCountingEngine final : public QPaintEngine
{
public:
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawLines(const QLineF*, int count) override
    {
        ++lineCalls;
        lineCount += count;
    }
    void drawPolygon(const QPointF*, int pointCount, PolygonDrawMode mode) override
    {
        if (mode == PolylineMode) {
            ++polylineCalls;
            polylinePoints += pointCount;
        }
    }
    Type type() const override { return User; }

    int lineCalls = 0;
    int lineCount = 0;
    int polylineCalls = 0;
    int polylinePoints = 0;
};

class TCountingDevice final : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 100;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 32;
        }
    }
    mutable TCountingEngine engine;
};

TEST(Polylines, CosmeticPensDrawOnePolylineWidePensSeparateLines)
{
    const QPointF points[] = {{0, 0}, {10, 5}, {20, 0}, {30, 5}};
    const struct
    {
        double width;
        int polylines;
        int lines;
        int count;
    } cases[] = {{0, 1, 0, 4}, {3, 0, 3, 4}, {3, 0, 0, 1}, {0, 0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << ", points " << c.count);
        TCountingDevice device;
        {
            QPainter painter(&device);
            painter.setPen(QPen(Qt::black, c.width));
            DrawPolyline(&painter, points, c.count);
        }
        EXPECT_EQ(device.engine.polylineCalls, c.polylines);
        EXPECT_EQ(device.engine.lineCount, c.lines);
    }
}

TEST(Polylines, ScratchPolylineConvertsIntoTheThreadsFirstPointList)
{
    const float coordinates[] = {1.5f, 2.0f, 10.0f, 20.25f, 30.0f, 4.0f};
    TCountingDevice device;
    {
        QPainter painter(&device);
        painter.setPen(QPen(Qt::black, 0));
        DrawScratchPolyline(&painter, coordinates, 3);
    }
    EXPECT_EQ(device.engine.polylinePoints, 3);
    const QList<QPointF>& points = GetThreadDrawScratch().pointLists[0];
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[1], QPointF(10.0, 20.25));
}

TEST(PointLists, DrawableRuns)
{
    const QList<QPointF> points(5);
    const struct
    {
        int first;
        int count;
        bool drawable;
    } cases[] = {{0, 1, false}, {0, 2, true}, {3, 2, true}, {4, 2, false}, {-1, 3, false}, {0, 5, true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsDrawableRun(points, c.first, c.count), c.drawable) << c.first << "+" << c.count;
}

TEST(PointLists, ResamplingSpansFirstToLastX)
{
    const QList<QPointF> points = {{0, 0}, {5, 10}, {10, 0}};
    QList<QPointF> result;
    const QList<QPointF> copy = ResamplePointList(points, 11, result);
    ASSERT_EQ(result.size(), 11);
    EXPECT_EQ(copy, result);
    EXPECT_DOUBLE_EQ(result.first().x(), 0);
    EXPECT_DOUBLE_EQ(result.last().x(), 10);
    EXPECT_DOUBLE_EQ(result[5].x(), 5);
    // The curve passes through the given points.
    EXPECT_NEAR(result[5].y(), 10, 1e-9);
    EXPECT_NEAR(result.last().y(), 0, 1e-9);
}

TEST(LineStyles, DottedLinesAtFractionalRatiosBecomeHalfWidthDashes)
{
    const struct
    {
        double ratio;
        TLineStyle in;
        int style;
        double width;
    } cases[] = {
        {1.5, {Qt::DotLine, 2}, Qt::DashLine, 1},
        {2.0, {Qt::DotLine, 2}, Qt::DotLine, 2},
        {1.25, {Qt::SolidLine, 2}, Qt::SolidLine, 2},
        {1.0, {Qt::DotLine, 1}, Qt::DotLine, 1},
    };
    for (const auto& c : cases) {
        const TLineStyle out = AdjustLineStyleForRatio(c.ratio, c.in);
        EXPECT_EQ(out.penStyle, c.style) << c.ratio;
        EXPECT_DOUBLE_EQ(out.width, c.width) << c.ratio;
    }
}

TEST(VerticalLines, OnlyPositionsInsideTheRangeInOneCall)
{
    QList<QPointF> lines;
    {
        TCountingDevice device;
        QPainter painter(&device);
        const QPen before(Qt::green, 5);
        painter.setPen(before);
        DrawVerticalLines(&painter, {1, 50, 200}, QRect(0, 10, 100, 40), 100, 150, Qt::red, {Qt::SolidLine, 1},
                          lines);
        EXPECT_EQ(device.engine.lineCalls, 0);
        EXPECT_EQ(painter.pen(), before) << "nothing drawn leaves the pen alone";
    }
    TCountingDevice device;
    QPainter painter(&device);
    DrawVerticalLines(&painter, {1, 50, 60, 200}, QRect(0, 10, 100, 40), 40, 100, Qt::red, {Qt::DashLine, 2}, lines);
    EXPECT_EQ(device.engine.lineCalls, 1);
    EXPECT_EQ(device.engine.lineCount, 2);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QPointF(50, 10));
    EXPECT_EQ(lines[1], QPointF(50, 48));
    EXPECT_EQ(painter.pen().style(), Qt::DashLine);
    EXPECT_EQ(painter.pen().capStyle(), Qt::SquareCap);
}

TEST(TriangleGlyphs, CachedPerRatioAndColourAndMirrored)
{
    const QPair<QPixmap, QPixmap> first = GetTriangleGlyphs(1.0, Qt::red);
    const QPair<QPixmap, QPixmap> again = GetTriangleGlyphs(1.0, Qt::red);
    EXPECT_EQ(first.first.cacheKey(), again.first.cacheKey()) << "shared data";
    EXPECT_EQ(first.second.cacheKey(), again.second.cacheKey());
    EXPECT_NE(GetTriangleGlyphs(1.0, Qt::blue).first.cacheKey(), first.first.cacheKey());

    const QPair<QPixmap, QPixmap> large = GetTriangleGlyphs(2.0, Qt::red);
    EXPECT_EQ(large.first.size(), QSize(32, 32));
    EXPECT_EQ(large.first.devicePixelRatio(), 2.0);

    // Pointing down: the top row is wide, the bottom empty; up is the mirror.
    const QImage down = first.first.toImage();
    const QImage up = first.second.toImage();
    EXPECT_GT(qAlpha(down.pixel(8, 1)), 200);
    EXPECT_EQ(qAlpha(down.pixel(8, 14)), 0);
    EXPECT_GT(qAlpha(up.pixel(8, 14)), 200);
    EXPECT_EQ(qAlpha(up.pixel(8, 1)), 0);
}

TEST(Dpi, ScalingFollowsTheLogicalDpi)
{
    const int dpi = LogicalDpi(nullptr);
    ASSERT_GT(dpi, 0);
    EXPECT_DOUBLE_EQ(ScaleByDpi(96, nullptr), dpi);
    EXPECT_EQ(ScaleByDpiRounded(48, nullptr), int(std::round(dpi / 2.0)));
}

TEST(Overlays, MarchingAntsAndProgressPaint)
{
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QTransform before = painter.transform();
    DrawMarchingAntsRect(&painter, QRect(5, 5, 40, 20));
    EXPECT_EQ(painter.transform(), before);
    painter.end();
    QImage progress(200, 60, QImage::Format_ARGB32_Premultiplied);
    progress.fill(Qt::white);
    QPainter progressPainter(&progress);
    DrawProgressOverlay(&progressPainter, progress.rect(), QStringLiteral("50 %"), 0.5f);
    progressPainter.end();
    EXPECT_EQ(progress.pixel(0, 0), qRgb(255, 255, 255)) << "centred, smaller than the rectangle";
    bool painted = false;
    for (int x = 0; x < progress.width(); ++x)
        painted |= progress.pixel(x, 30) != qRgb(255, 255, 255);
    EXPECT_TRUE(painted);
    // The yellow frame runs along the top edge of the target.
    bool yellow = false;
    bool black = false;
    for (int x = 6; x < 45; ++x) {
        const QColor c = image.pixelColor(x, 6);
        yellow |= c.red() > 200 && c.green() > 200 && c.blue() < 80;
        black |= c.red() < 60 && c.green() < 60 && c.blue() < 60;
    }
    EXPECT_TRUE(yellow);
    EXPECT_TRUE(black);
}

} // namespace
