#include "source/wave_view/wave_painter.h"

#include "source/audio_files/peaks/peak_code.h"
#include "source/audio_files/peaks/waveform_preferences.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/wave_display_style.h"

#include "audio_types/envelope/envelope_application.h"

#include "lib.qtx/source/dialogs/painting/line_painting.h"
#include "lib.qtx/source/dialogs/painting/painter_scopes.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionProgressBar>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Grows only; one per painting thread so that a repaint allocates nothing.
struct TWavePainterScratch
{
    std::vector<QPoint> runs;
    std::vector<QPoint> rmsRuns;
    std::vector<QPointF> upper;
    std::vector<QPointF> lower;
    std::vector<QPointF> points;
    QList<QPointF> samplePoints;
    QList<QPointF> curve;
    std::vector<QPointF> bullets;
    std::vector<int32_t> columnPointIndex;
};

TWavePainterScratch& WavePainterScratch()
{
    thread_local TWavePainterScratch scratch;
    return scratch;
}

template <class T>
T* WavePainterGrow(std::vector<T>& list, size_t size)
{
    if (list.size() < size)
        list.resize(size);
    return list.data();
}

constexpr int32_t kWavePainterOutside = -1000;
constexpr double kWavePainterYMargin = 100.0;

enum class EWavePainterMode { Peak, Line, Sample };

QColor WavePainterMix(const QColor& color, const QColor& target, float dim)
{
    if (dim == 0.0f || !color.isValid() || !target.isValid())
        return color;
    const auto mix = [dim](int a, int b) { return std::clamp(int(a * (1.0f - dim) + b * dim), 0, 255); };
    return QColor(mix(color.red(), target.red()), mix(color.green(), target.green()),
                  mix(color.blue(), target.blue()), color.alpha());
}

bool WavePainterVisible(const QColor& color)
{
    return color.isValid() && color != QColor(Qt::transparent);
}

// Solid, or dotted; dotted at a fractional ratio becomes half-width dashes.
QPen WavePainterLinePen(const QColor& color, bool dotted, double ratio)
{
    TLineStyle style;
    style.penStyle = dotted ? Qt::DotLine : Qt::SolidLine;
    style.width = 1.0;
    if (dotted)
        style = AdjustLineStyleForRatio(ratio, style);
    QPen pen(color, style.width, Qt::PenStyle(style.penStyle));
    return pen;
}

QPen WavePainterShapePen(const QColor& color, double width)
{
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void WavePainterFillLane(QPainter* painter, const QRect& rect, const QColor& top, const QColor& bottom)
{
    if (rect.isEmpty())
        return;
    if (top == bottom) {
        painter->fillRect(rect, top);
        return;
    }
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, bottom);
    painter->fillRect(rect, gradient);
}

void WavePainterPolyline(QPainter* painter, const QPointF* points, int32_t count)
{
    if (count >= 2)
        DrawPolyline(painter, points, count);
    else if (count == 1)
        painter->drawPoint(points[0]);
}

QPixmap WavePainterBullet(int32_t diameter, const QColor& color, bool selected)
{
    QColor fill = color;
    fill.setAlpha(150);
    const QString key = MakeSampleBulletKey(diameter, fill.rgba(), selected);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap(diameter, diameter);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, diameter, diameter));
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QFont WavePainterFont()
{
    QFont font = QGuiApplication::font();
    font.setPointSize(8);
    return font;
}

} // namespace

float WavePainterHalfValue(uint16_t code)
{
    return PeakCodeValue(code);
}

void RasterizeWaveColumns(QImage& image, const QRect& clip, const QPoint* runs, int32_t count, const QColor& color,
                          const QColor* colors, int32_t skip)
{
    if (count <= 0 || image.isNull() || image.depth() != 32)
        return;
    const double ratio = image.devicePixelRatio();
    const int32_t maxX = image.width() - 1;
    const int32_t maxY = image.height() - 1;
    const int32_t left = std::clamp(int32_t(clip.left() * ratio), 0, maxX);
    const int32_t right = std::clamp(int32_t((clip.right() + 1) * ratio) - 1, 0, maxX);
    const int32_t top = std::clamp(int32_t(clip.top() * ratio), 0, maxY);
    const int32_t bottom = std::clamp(int32_t(clip.bottom() * ratio), 0, maxY);
    if (right < left || bottom < top)
        return;
    const QRgb single = color.rgb();
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = image.bits();
    for (int32_t i = 0; i < count; ++i) {
        const QPoint& a = runs[2 * i];
        const QPoint& b = runs[2 * i + 1];
        int32_t y0 = int32_t(std::min(a.y(), b.y()) * ratio);
        int32_t y1 = int32_t(std::max(a.y(), b.y()) * ratio);
        if (y1 < top || y0 > bottom)
            continue;
        y0 = std::max(y0, top);
        y1 = std::min(y1, bottom);
        if (skip >= 0 && y0 == y1)
            continue;
        QRgb value = single;
        if (colors) {
            if (!colors[i].isValid())
                continue;
            value = colors[i].rgb();
        }
        const int32_t x = std::clamp(a.x(), left, right);
        uchar* line = bits + stride * y0;
        for (int32_t y = y0; y <= y1; ++y, line += stride)
            reinterpret_cast<QRgb*>(line)[x] = value;
    }
}

QColor MakeRmsColour(const QColor& color, float rms, float dim)
{
    if (dim != 0.0f) {
        const QColor hsv = color.toHsv();
        return QColor::fromHsvF(hsv.hsvHueF(), std::clamp(hsv.hsvSaturationF() * (1.0f - rms * 0.5f), 0.0f, 1.0f),
                                hsv.valueF(), 1.0f);
    }
    return color.lighter(int(100.0f + 50.0f * rms));
}

std::array<TPixelSpan, 2> SplitAroundRange(TPixelSpan outer, TPixelSpan inner)
{
    std::array<TPixelSpan, 2> result{};
    if (outer.isEmpty())
        return result;
    if (inner.isEmpty() || inner.last < outer.first || inner.first > outer.last) {
        result[0] = outer;
        return result;
    }
    int32_t n = 0;
    if (inner.first > outer.first)
        result[n++] = TPixelSpan{outer.first, inner.first - 1};
    if (inner.last < outer.last)
        result[n++] = TPixelSpan{inner.last + 1, outer.last};
    return result;
}

TScopedAntialiasing::TScopedAntialiasing(QPainter* painter, bool wish)
    : m_painter(painter)
{
    if (m_painter && wish && !m_painter->testRenderHint(QPainter::Antialiasing)) {
        m_painter->setRenderHint(QPainter::Antialiasing, true);
        m_switched = true;
    }
}

TScopedAntialiasing::~TScopedAntialiasing()
{
    if (m_switched)
        m_painter->setRenderHint(QPainter::Antialiasing, false);
}

QString MakeSampleBulletKey(int32_t diameter, QRgb rgba, bool selected)
{
    return QStringLiteral("SmpBullet%1%2%3")
        .arg(uint32_t(diameter), 0, 16)
        .arg(uint32_t(rgba), 0, 16)
        .arg(selected ? 1 : 0, 0, 16);
}

int32_t SampleBulletDiameter(int32_t pixelsPerSample)
{
    if (pixelsPerSample >= 20)
        return 10;
    if (pixelsPerSample >= 12)
        return 8;
    if (pixelsPerSample >= 6)
        return 6;
    if (pixelsPerSample >= 3)
        return 4;
    return 0;
}

namespace {

// What every lane shares, worked out once per call.
struct TWavePainterFrame
{
    TWaveformDrawRequest* request = nullptr;
    QPainter* painter = nullptr;
    QRect area;
    double ratio = 1.0;
    EWavePainterMode mode = EWavePainterMode::Peak;
    double samplesPerPixel = 1.0;
    int32_t pixelsPerSample = 1;
    bool smooth = false;
    bool decorations = false;
    bool raster = false;
    bool measuring = false;
    float rms = 0.0f;
    float dim = 0.0f;
    int32_t firstColumn = 0;
    int32_t lastColumn = -1;
    int64_t firstFrame = 0;
    int64_t lastAudioFrame = 0;
    TPixelSpan selection; // logical columns; empty when no lane is selected
    int32_t entryCount = 0;
    int32_t rainbowStatus = 5;
    std::array<const QColor*, 64> rainbow{};
    std::array<const QColor*, 64> rainbowRms{};
    bool curve = false;
    float rmsFactor = 1.0f;
};

struct TWavePainterLane
{
    int32_t index = 0;
    const TPeak* peaks = nullptr;
    const QColor* rainbow = nullptr;
    const QColor* rainbowRms = nullptr;
    double scale = 0.0;
    double centre = 0.0;
    double innerHalf = 1.0;
    bool selected = false;
    bool outline = false;
    QPen waveformPen;
    QPen outlinePen;
    QPen selectedPen;
    QPen selectedOutlinePen;
};

class TWavePainterLaneDrawer
{
public:
    TWavePainterLaneDrawer(TWavePainterFrame& frame, TWavePainterLane& lane)
        : f(frame)
        , l(lane)
        , p(frame.painter)
    {
    }

    const TPeak& entry(int32_t index) const { return l.peaks[std::clamp(index, 0, f.entryCount - 1)]; }

    // Clamped in floating point first, so a huge or infinite value never
    // overflows the conversion.
    int32_t yOf(uint16_t code) const
    {
        const double value = std::trunc(l.scale * double(WavePainterHalfValue(code)));
        const double y = std::clamp(l.centre - value, f.area.top() - kWavePainterYMargin,
                                    f.area.bottom() + kWavePainterYMargin);
        return int32_t(y);
    }

    void measure(double level, int32_t column, int32_t logicalX)
    {
        TWaveformLevelProbe& probe = *f.request->probe;
        if (level <= probe.level)
            return;
        probe.level = float(level);
        probe.peakColumn = column;
        probe.peakPoint.setX(logicalX);
        probe.peakLane = l.index;
    }

    bool reportsAt(int32_t column) const
    {
        const TWaveformLevelProbe* probe = f.request->probe;
        return probe && probe->reportPeak && probe->stamp == probe->currentStamp && probe->peakColumn == column
            && probe->peakLane == l.index;
    }

    void drawPeaks();
    void drawLines();
    void drawSamples();

private:
    void drawPeakSpan(const TPixelSpan& span, int32_t firstDevice, bool inside);

    TWavePainterFrame& f;
    TWavePainterLane& l;
    QPainter* p;
};

void TWavePainterLaneDrawer::drawPeaks()
{
    TWavePainterScratch& s = WavePainterScratch();
    const int32_t firstDevice = int32_t(f.firstColumn * f.ratio);
    const int32_t columns = std::max(0, int32_t((f.lastColumn - f.firstColumn + 1) * f.ratio));
    QPoint* runs = WavePainterGrow(s.runs, size_t(columns) * 2);
    QPoint* rmsRuns = WavePainterGrow(s.rmsRuns, size_t(columns) * 2);
    QPointF* upper = WavePainterGrow(s.upper, size_t(columns));
    QPointF* lower = WavePainterGrow(s.lower, size_t(columns));
    const double centre = l.centre;
    for (int32_t i = 0; i < columns; ++i) {
        const TPeak& peak = entry(i);
        const int32_t x = firstDevice + i;
        if (f.measuring) {
            const double level = std::max(std::abs(WavePainterHalfValue(peak.maximum)),
                                          std::abs(WavePainterHalfValue(peak.minimum)))
                * std::abs(l.scale) / l.innerHalf;
            measure(level, x, int32_t(x / f.ratio));
            continue;
        }
        int32_t top = yOf(peak.maximum);
        int32_t bottom = yOf(peak.minimum);
        const bool maximumWins = std::abs(std::trunc(l.scale * WavePainterHalfValue(peak.maximum)))
            >= std::abs(std::trunc(l.scale * WavePainterHalfValue(peak.minimum)));
        if (reportsAt(x))
            f.request->probe->peakPoint.setY(maximumWins ? top : bottom);
        if (top > bottom)
            std::swap(top, bottom);
        runs[2 * i] = QPoint(x, top);
        runs[2 * i + 1] = QPoint(x, bottom);
        upper[i] = QPointF(x, top);
        lower[i] = QPointF(x, bottom);
        if (f.rms != 0.0f) {
            const double value = std::min<double>(std::abs(WavePainterHalfValue(peak.rms)), 65504.0);
            const int32_t r = int32_t(std::trunc(std::abs(l.scale) * value * f.rmsFactor));
            rmsRuns[2 * i] = QPoint(x, std::clamp(int32_t(centre) - r, top, bottom));
            rmsRuns[2 * i + 1] = QPoint(x, std::clamp(int32_t(centre) + r, top, bottom));
        }
    }
    if (f.measuring || columns == 0)
        return;

    const TPixelSpan all{0, columns - 1};
    if (l.selected) {
        const TPixelSpan inside{std::max(0, int32_t(f.selection.first * f.ratio) - firstDevice),
                                std::min(columns - 1, int32_t((f.selection.last + 1) * f.ratio) - 1 - firstDevice)};
        for (const TPixelSpan& span : SplitAroundRange(all, inside))
            drawPeakSpan(span, firstDevice, false);
        drawPeakSpan(inside, firstDevice, true);
    } else {
        drawPeakSpan(all, firstDevice, false);
    }
}

void TWavePainterLaneDrawer::drawPeakSpan(const TPixelSpan& span, int32_t firstDevice, bool inside)
{
    Q_UNUSED(firstDevice);
    if (span.isEmpty())
        return;
    TWavePainterScratch& s = WavePainterScratch();
    const QPen& pen = inside ? l.selectedPen : l.waveformPen;
    const int32_t count = span.last - span.first + 1;
    const QRect clip = f.request->clip;
    const int32_t skip = f.decorations ? -1 : 0;
    if (WavePainterVisible(pen.color())) {
        const QColor* colors = l.rainbow ? l.rainbow + span.first : nullptr;
        if (f.raster) {
            RasterizeWaveColumns(*f.request->image, clip, s.runs.data() + 2 * span.first, count, pen.color(), colors,
                                 skip);
            if (f.rms != 0.0f) {
                const QColor rmsColour = MakeRmsColour(pen.color(), f.rms, f.dim);
                const QColor* rmsColors = l.rainbowRms ? l.rainbowRms + span.first : nullptr;
                RasterizeWaveColumns(*f.request->image, clip, s.rmsRuns.data() + 2 * span.first, count, rmsColour,
                                     rmsColors, 0);
            }
        } else {
            p->save();
            p->scale(1.0 / f.ratio, 1.0);
            p->setPen(QPen(pen.color(), 0));
            p->drawLines(s.runs.data() + 2 * span.first, count);
            p->restore();
        }
    }
    const QPen& outlinePen = inside ? l.selectedOutlinePen : l.outlinePen;
    if (l.outline && WavePainterVisible(outlinePen.color())) {
        const TScopedAntialiasing antialiasing(p, true);
        p->save();
        p->scale(1.0 / f.ratio, 1.0);
        p->setPen(outlinePen);
        if (count == 1) {
            p->drawPoint(s.upper[size_t(span.first)]);
            p->drawPoint(s.lower[size_t(span.first)]);
        } else {
            p->drawPolyline(s.upper.data() + span.first, count);
            p->drawPolyline(s.lower.data() + span.first, count);
        }
        p->restore();
    }
}

void TWavePainterLaneDrawer::drawLines()
{
    TWavePainterScratch& s = WavePainterScratch();
    const bool single = f.samplesPerPixel < 2.0;
    const int32_t perColumn = single ? 1 : 2;
    const int32_t columns = std::max(0, f.lastColumn - f.firstColumn + 1);
    const int32_t total = (columns + 1) * perColumn;
    QPointF* points = WavePainterGrow(s.points, size_t(total));
    for (int32_t i = 0; i < columns; ++i) {
        const TPeak& peak = entry(i);
        const int32_t x = f.firstColumn + i;
        if (f.measuring) {
            if (x > f.area.left() && x < f.area.right())
                measure(std::abs(WavePainterHalfValue(peak.maximum)) * std::abs(l.scale) / l.innerHalf, x, x);
            continue;
        }
        const int32_t top = yOf(peak.maximum);
        if (reportsAt(x))
            f.request->probe->peakPoint.setY(top);
        points[i * perColumn] = QPointF(x, top);
        if (!single)
            points[i * perColumn + 1] = QPointF(x, yOf(peak.minimum));
    }
    if (f.measuring || columns == 0)
        return;
    for (int32_t k = 0; k < perColumn; ++k)
        points[columns * perColumn + k] = QPointF(f.firstColumn + columns, points[(columns - 1) * perColumn + k].y());

    // Rainbow: one gradient stop where the column colour changes.
    QPen gradientPen;
    const bool gradient = l.rainbow && !single;
    if (gradient) {
        QLinearGradient shade(QPointF(f.firstColumn, 0), QPointF(f.firstColumn + columns, 0));
        QColor previous;
        for (int32_t i = 0; i < columns; ++i) {
            const QColor& colour = l.rainbow[std::min(i, f.entryCount - 1)];
            if (colour.isValid() && colour != previous) {
                shade.setColorAt(double(i) / columns, colour);
                previous = colour;
            }
        }
        gradientPen = QPen(QBrush(shade), 1.0);
    }

    const TScopedAntialiasing antialiasing(p, f.smooth);
    const auto drawSpan = [&](const TPixelSpan& span, const QPen& pen) {
        if (span.isEmpty() || (!WavePainterVisible(pen.color()) && pen.brush().style() == Qt::SolidPattern))
            return;
        const int32_t from = span.first * perColumn;
        const int32_t to = std::min(total, (span.last + 2) * perColumn);
        p->setPen(pen);
        WavePainterPolyline(p, points + from, to - from);
    };
    const TPixelSpan all{0, columns - 1};
    if (l.selected) {
        const TPixelSpan inside{std::max(0, f.selection.first - f.firstColumn),
                                std::min(columns - 1, f.selection.last - f.firstColumn)};
        for (const TPixelSpan& span : SplitAroundRange(all, inside))
            drawSpan(span, gradient ? gradientPen : l.outlinePen);
        drawSpan(inside, gradient ? gradientPen : l.selectedPen);
    } else {
        drawSpan(all, gradient ? gradientPen : l.outlinePen);
    }
    if (gradient && WavePainterVisible(l.outlinePen.color())) {
        // The upper and the lower points traced again.
        p->setPen(l.outlinePen);
        for (int32_t k = 0; k < 2; ++k) {
            QPointF* edge = WavePainterGrow(s.upper, size_t(columns + 1));
            for (int32_t i = 0; i <= columns; ++i)
                edge[i] = points[i * 2 + k];
            WavePainterPolyline(p, edge, columns + 1);
        }
    }
}

void TWavePainterLaneDrawer::drawSamples()
{
    TWavePainterScratch& s = WavePainterScratch();
    const int32_t pps = f.pixelsPerSample;
    const int32_t columns = std::max(0, f.lastColumn - f.firstColumn + 1);
    const int32_t offset = ((f.firstColumn % pps) + pps) % pps;
    QPointF* points = WavePainterGrow(s.points, size_t(columns) * 2 + 1);
    int32_t* columnPoint = WavePainterGrow(s.columnPointIndex, size_t(columns) + 1);
    s.samplePoints.clear();
    s.bullets.clear();
    int32_t n = 0;
    int32_t previousY = 0;
    for (int32_t i = 0; i < columns; ++i) {
        const TPeak& peak = entry(offset + i);
        const int32_t x = f.firstColumn + i;
        if (f.measuring) {
            if (x > f.area.left() && x < f.area.right())
                measure(std::abs(WavePainterHalfValue(peak.maximum)) * std::abs(l.scale) / l.innerHalf, x, x);
            continue;
        }
        const int32_t y = yOf(peak.maximum);
        if (reportsAt(x))
            f.request->probe->peakPoint.setY(y);
        columnPoint[i] = n;
        if (i >= 1)
            points[n++] = QPointF(x, previousY);
        points[n++] = QPointF(x, y);
        previousY = y;
        if (i % pps == 0) {
            const QPointF sample(x + pps / 2, y);
            if (f.curve)
                s.samplePoints.append(sample);
            if (f.firstFrame + i / pps <= f.lastAudioFrame)
                s.bullets.push_back(sample);
        }
    }
    if (f.measuring || columns == 0)
        return;
    columnPoint[columns] = n;
    points[n++] = QPointF(f.firstColumn + columns, previousY);

    // The selection's boundary columns; outside the view they do not cut.
    int32_t selFirst = kWavePainterOutside;
    int32_t selLast = kWavePainterOutside;
    if (l.selected) {
        if (f.selection.first >= f.firstColumn && f.selection.first <= f.lastColumn)
            selFirst = f.selection.first;
        if (f.selection.last >= f.firstColumn && f.selection.last <= f.lastColumn)
            selLast = f.selection.last;
    }
    const double curveWidth = pps >= 16 ? 2.0 : pps >= 8 ? 1.5 : 1.0;
    QPen outsideLine = l.outlinePen;
    QPen insideLine = l.selectedPen;
    outsideLine.setCapStyle(Qt::FlatCap);
    insideLine.setCapStyle(Qt::FlatCap);
    QPen outsideCurve = outsideLine;
    QPen insideCurve = insideLine;
    outsideCurve.setWidthF(curveWidth);
    insideCurve.setWidthF(curveWidth);
    if (f.curve) {
        outsideLine.setWidthF(0.7);
        insideLine.setWidthF(0.7);
    }

    const TScopedAntialiasing antialiasing(p, true);
    // Up to three pieces: before, inside and after the selection.
    const auto drawPieces = [&](const QPointF* list, int32_t count, int32_t cutFirst, int32_t cutLast,
                                const QPen& outside, const QPen& inside) {
        const bool selected = l.selected;
        int32_t a = selected ? (cutFirst >= 0 ? cutFirst : (f.selection.first > f.lastColumn ? count : 0)) : count;
        int32_t b = selected ? (cutLast >= 0 ? cutLast : (f.selection.last < f.firstColumn ? 0 : count)) : count;
        a = std::clamp(a, 0, count);
        b = std::clamp(b, a, count);
        const auto piece = [&](int32_t from, int32_t to, const QPen& pen) {
            if (to - from >= 1 && WavePainterVisible(pen.color())) {
                p->setPen(pen);
                WavePainterPolyline(p, list + from, std::min(count, to + 1) - from);
            }
        };
        piece(0, a, outside);
        piece(a, b, inside);
        piece(b, count - 1, outside);
    };

    if (!f.curve || pps >= 11) {
        const int32_t cutFirst = selFirst != kWavePainterOutside ? columnPoint[selFirst - f.firstColumn] : -1;
        const int32_t cutLast = selLast != kWavePainterOutside ? columnPoint[selLast - f.firstColumn + 1] : -1;
        drawPieces(points, n, cutFirst, cutLast, outsideLine, insideLine);
    }
    if (f.curve && s.samplePoints.size() >= 2) {
        const int32_t from = int32_t(s.samplePoints.first().x());
        const int32_t count = int32_t(s.samplePoints.last().x()) - from + 1;
        ResamplePointList(s.samplePoints, count, s.curve);
        const auto cut = [&](int32_t boundary) {
            return boundary == kWavePainterOutside ? -1 : std::clamp(boundary - from + 1, 0, count - 1);
        };
        drawPieces(s.curve.constData(), int32_t(s.curve.size()), cut(selFirst), cut(selLast), outsideCurve,
                   insideCurve);

        const int32_t diameter = SampleBulletDiameter(pps);
        if (diameter > 0) {
            const QPixmap normal = WavePainterBullet(diameter, l.outlinePen.color(), false);
            const QPixmap selected = WavePainterBullet(diameter, l.selectedPen.color(), true);
            for (const QPointF& bullet : s.bullets) {
                const QPointF corner = bullet - QPointF(diameter / 2.0, diameter / 2.0);
                const bool inside = l.selected
                    && (selFirst == kWavePainterOutside ? f.selection.first <= f.lastColumn : corner.x() >= selFirst)
                    && (selLast == kWavePainterOutside ? f.selection.last >= f.firstColumn : corner.x() <= selLast);
                p->drawPixmap(corner, inside ? selected : normal);
            }
        }
    }
}

TWaveChannelStyle WavePainterDefaultColours()
{
    return TWaveChannelStyle();
}

} // namespace

QString WaveformStatusText(int32_t peakStatus, int32_t rainbowStatus, bool& progress)
{
    progress = false;
    if (peakStatus == 1) {
        progress = true;
        return QCoreApplication::translate("QFile", "Creating peak file");
    }
    if (rainbowStatus == 1) {
        progress = true;
        return QCoreApplication::translate("QFile", "Analyzing frequencies");
    }
    if (peakStatus != 0)
        return QCoreApplication::translate("QFile", "Cannot create peak file");
    if (rainbowStatus != 0 && rainbowStatus != 5)
        return QCoreApplication::translate("QFile", "Cannot analyse frequencies");
    return {};
}

void DrawWaveform(TWaveformDrawRequest& request)
{
    QPainter* painter = request.painter;
    if (!painter || !request.zoning)
        return;
    const TWaveZoning& zoning = *request.zoning;
    TWavePainterFrame f;
    f.request = &request;
    f.painter = painter;
    TWaveformLevelProbe* probe = request.probe;
    f.measuring = probe && probe->measuring;

    if (request.plain) {
        request.fillBackgrounds = false;
        request.selectionFirstX = 0;
        request.selectionLastX = -1;
    }
    f.raster = request.image && !request.plain && !request.image->isNull();
    f.rms = request.rms && *request.rms != 0.0f ? *request.rms : 0.0f;
    if (f.measuring)
        probe->level = 0.0f;

    int32_t channels[64];
    int32_t laneCount = 0;
    for (int32_t bit = 0; bit < 64; ++bit) {
        if (request.channelMask >> bit & 1)
            channels[laneCount++] = bit;
    }
    IWaveformPaintSource* source = request.source;
    const int32_t channelCount = source ? source->channelCount() : laneCount;
    const double sign = request.flip ? -1.0 : 1.0;
    // No analysis overlay yet: the waveform is never dimmed.
    f.dim = 0.0f;

    const TScopedPainterState state(painter, !f.measuring);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QRect laneArea = zoning.areaRect();
    f.area = laneArea.adjusted(0, -zoning.rulerBandHeight, 0, 0);
    request.clip = request.clip.isNull() ? f.area : request.clip & f.area;
    if (request.callerKind == 2)
        request.clip.adjust(1, 0, -1, 0);
    if (!f.measuring)
        painter->setClipRect(request.clip);

    const int32_t areaWidth = laneArea.width();
    const int32_t areaHeight = laneArea.height();
    const bool fits = areaWidth >= (request.labelIcon.isNull() ? 20 : 37);
    f.decorations = areaHeight > 32 && !request.plain;

    f.samplesPerPixel = request.zoom.samplesPerPixelRatio();
    const bool zoomedIn = f.samplesPerPixel <= 0.5;
    f.pixelsPerSample = zoomedIn ? std::clamp(int32_t(std::lround(1.0 / f.samplesPerPixel)), 2, 32) : 1;
    f.mode = f.samplesPerPixel >= 9.0 ? EWavePainterMode::Peak
        : zoomedIn                    ? EWavePainterMode::Sample
                                      : EWavePainterMode::Line;
    f.smooth = zoomedIn || f.samplesPerPixel <= 2.0;
    f.curve = Wave::Preferences().interpolatedWaveZoomedCurve;
    f.rmsFactor = RmsAes17() ? 1.0f : 0.707f;

    int64_t first = request.first;
    int64_t last = request.last;
    int32_t shift = 0;
    if (zoomedIn && first >= 1) {
        --first;
        shift = f.pixelsPerSample;
    }
    f.lastAudioFrame = source ? source->length() - 1 : std::numeric_limits<int64_t>::max() / 2;
    int64_t cutFrames = 0;
    if (request.limitToLength && last > f.lastAudioFrame) {
        cutFrames = last - f.lastAudioFrame;
        last = f.lastAudioFrame;
    }
    f.firstFrame = first;

    std::array<double, 64> gains;
    gains.fill(request.gainMode == 0 ? 1.0 : double(request.gain));
    if (request.gainMode == 1 && channelCount == 2 && request.panLaw != -1) {
        for (int32_t side = 0; side < 2; ++side) {
            double level = request.pan;
            applyPanLaw(level, request.panLaw, side == 1);
            gains[size_t(side)] = level * double(request.gain);
        }
    }

    f.firstColumn = laneArea.left() - (f.samplesPerPixel <= 8.0 ? shift : 0);
    f.lastColumn = laneArea.right() + (f.mode == EWavePainterMode::Peak ? 0 : 1);
    int32_t hatchX = -1;
    if (cutFrames > 0) {
        const int64_t width = zoomedIn ? cutFrames * f.pixelsPerSample : int64_t(cutFrames / f.samplesPerPixel);
        f.lastColumn = int32_t(std::max<int64_t>(f.lastColumn - width, f.firstColumn - 1));
        hatchX = f.lastColumn + 1;
    }

    if (!request.plain && request.selectedLanes != 0 && request.selectionLastX >= request.selectionFirstX)
        f.selection = TPixelSpan{std::max(request.selectionFirstX, f.firstColumn),
                                 std::min(request.selectionLastX, f.lastColumn)};
    f.ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    const TWaveChannelStyle fallbackColours = WavePainterDefaultColours();
    const auto colourSet = [&](int32_t lane) -> const TWaveChannelStyle& {
        if (!request.style)
            return fallbackColours;
        return request.style->channelStyle(request.colourSetOverride >= 0 ? request.colourSetOverride : lane);
    };

    // Separators between neighbouring lanes.
    if (!f.measuring && f.decorations && request.style && WavePainterVisible(request.style->channelSeparatorColor)
        && laneCount > 1) {
        const QColor colour = WavePainterMix(request.style->channelSeparatorColor,
                                             colourSet(0).backgroundBottom.normal, f.dim);
        const double width = request.callerKind == 2 ? 1.0 : std::ceil(f.ratio);
        painter->setPen(QPen(colour, width));
        const int32_t from = request.callerKind == 1 ? laneArea.left() : laneArea.left() + 1;
        const int32_t to = request.callerKind == 1 ? laneArea.right() : laneArea.right() - 1;
        for (int32_t i = 0; i + 1 < std::min(laneCount, zoning.laneCount()); ++i) {
            const int32_t y = zoning.lanes[size_t(i)].bottom;
            painter->drawLine(from, y, to, y);
        }
    }

    // Backgrounds, with the selection highlight in selected lanes.
    if (!f.measuring && request.fillBackgrounds) {
        for (int32_t i = 0; i < std::min(laneCount, zoning.laneCount()); ++i) {
            const QRect lane = zoning.laneRect(i, false) & request.clip;
            if (lane.isEmpty())
                continue;
            const TWaveChannelStyle& set = colourSet(i);
            const bool selected = i < 64 && (request.selectedLanes >> i & 1) && !f.selection.isEmpty();
            if (!selected) {
                WavePainterFillLane(painter, lane, set.backgroundTop.normal, set.backgroundBottom.normal);
                continue;
            }
            const int32_t in = std::max(f.selection.first, lane.left());
            const int32_t out = std::min(f.selection.last + 1, lane.right() + 1);
            WavePainterFillLane(painter, QRect(QPoint(lane.left(), lane.top()), QPoint(in - 1, lane.bottom())),
                                set.backgroundTop.normal, set.backgroundBottom.normal);
            WavePainterFillLane(painter, QRect(QPoint(in, lane.top()), QPoint(out - 1, lane.bottom())),
                                set.backgroundTop.selected, set.backgroundBottom.selected);
            WavePainterFillLane(painter, QRect(QPoint(out, lane.top()), lane.bottomRight()),
                                set.backgroundTop.normal, set.backgroundBottom.normal);
        }
    }

    if (!f.measuring && !request.caption.isEmpty() && zoning.laneCount() > 0) {
        const QColor labelColour = request.style ? request.style->timeRuler.textColor : QColor(Qt::black);
        painter->setFont(WavePainterFont());
        painter->setPen(labelColour.darker(130));
        painter->drawText(zoning.laneRect(0, false), Qt::AlignCenter | Qt::TextSingleLine, request.caption);
    }

    // Reading the data.
    std::array<const TPeak*, 64> peaks{};
    int32_t peakStatus = 0;
    if (!f.area.isEmpty() && source && first <= last && f.lastColumn >= f.firstColumn) {
        const TTimelineZoom zoomCopy = f.mode == EWavePainterMode::Peak
            ? TTimelineZoom::samplesPerPixel(f.samplesPerPixel / f.ratio)
            : request.zoom;
        int32_t count = 0;
        peakStatus = source->readPeaks(request.midSide, channelCount, zoomCopy, first, last, peaks, count);
        const int32_t width = f.lastColumn - f.firstColumn + 1;
        const int32_t deviceWidth = f.mode == EWavePainterMode::Peak ? int32_t(width * f.ratio)
            : f.mode == EWavePainterMode::Sample ? width + f.pixelsPerSample
                                                 : width;
        f.entryCount = std::clamp(count, 0, deviceWidth);
        if ((request.colouringMode == 2 || request.colouringMode == 3) && peakStatus == 0) {
            const int32_t brightness = int32_t(100 + 50 * f.rms);
            f.rainbowStatus = source->readRainbow(request.midSide ? 3 : 2, channelCount, brightness, zoomCopy, first,
                                                  f.rainbow, f.rainbowRms, f.entryCount);
        }
    }

    // The lanes.
    for (int32_t i = 0; i < std::min(laneCount, zoning.laneCount()); ++i) {
        const int32_t channel = channels[i];
        const TZoningLane& zone = zoning.lanes[size_t(i)];
        const QRect laneClip = zoning.laneRect(i, false) & request.clip;
        if (laneClip.isEmpty())
            continue;
        const TScopedPainterState laneState(painter, !f.measuring);
        if (!f.measuring)
            painter->setClipRect(laneClip);
        const TWaveChannelStyle& set = colourSet(i);
        if (!peaks[size_t(channel)] || f.entryCount <= 0)
            continue;

        TWavePainterLane lane;
        lane.index = i;
        lane.peaks = peaks[size_t(channel)];
        const QColor& axisTarget = set.backgroundTop.normal;
        const QColor& altTarget = set.backgroundTop.highlighted;
        const QColor waveform = request.alternateColors ? WavePainterMix(set.waveform.highlighted, altTarget, f.dim)
                                                        : WavePainterMix(set.waveform.normal, axisTarget, f.dim);
        const QColor outline = request.alternateColors
            ? WavePainterMix(set.waveformOutline.highlighted, altTarget, f.dim)
            : WavePainterMix(set.waveformOutline.normal, axisTarget, f.dim);
        const double outlineWidth = f.ratio == 1.0 ? 0.6 : 0.0;
        lane.waveformPen = WavePainterShapePen(waveform, 1.0);
        lane.outlinePen = WavePainterShapePen(outline, outlineWidth);
        lane.selectedPen = WavePainterShapePen(
            WavePainterMix(set.waveform.selected, set.backgroundTop.selected, f.dim), 1.0);
        lane.selectedOutlinePen = WavePainterShapePen(set.waveformOutline.selected, outlineWidth);
        lane.outline = f.decorations && waveform != outline;
        lane.selected = i < 64 && (request.selectedLanes >> i & 1) && !f.selection.isEmpty();
        if (f.rainbowStatus == 0) {
            lane.rainbow = f.rainbow[size_t(channel)];
            lane.rainbowRms = f.rainbowRms[size_t(channel)];
        }

        lane.centre = zone.middleLine + request.verticalOffset;
        if (!f.measuring && f.decorations) {
            if (WavePainterVisible(set.mainAxisColor)) {
                painter->setPen(WavePainterLinePen(WavePainterMix(set.mainAxisColor, axisTarget, f.dim),
                                                   IsStyleLineDotted(set.mainAxisLine), f.ratio));
                painter->drawLine(QPointF(laneClip.left() + 1, lane.centre),
                                  QPointF(zoning.laneRect(i, false).right() - 2, lane.centre));
            }
            if (WavePainterVisible(set.halfAxisColor) && IsStyleLineShown(set.halfAxisLine)) {
                painter->setPen(WavePainterLinePen(WavePainterMix(set.halfAxisColor, axisTarget, f.dim),
                                                   IsStyleLineDotted(set.halfAxisLine), f.ratio));
                for (const int32_t line : {int32_t(zone.quarterLine), int32_t(zone.threeQuarterLine)}) {
                    const double y = zone.middleLine
                        + std::nearbyint((line - zone.middleLine) * double(request.verticalZoom))
                        + request.verticalOffset;
                    painter->drawLine(QPointF(laneClip.left() + 1, y),
                                      QPointF(zoning.laneRect(i, false).right() - 2, y));
                }
            }
        }

        lane.innerHalf = std::max(1, zone.innerHeight / 2);
        const double gain = gains[size_t(std::min(channel, 63))];
        lane.scale = sign * gain * double(zone.innerHeight / 2) * double(request.verticalZoom) / 2048.0;

        TWavePainterLaneDrawer drawer(f, lane);
        switch (f.mode) {
        case EWavePainterMode::Peak:
            drawer.drawPeaks();
            break;
        case EWavePainterMode::Line:
            drawer.drawLines();
            break;
        case EWavePainterMode::Sample:
            drawer.drawSamples();
            break;
        }
    }

    if (f.measuring) {
        const float level = probe->level;
        const float zoom = 1.0f / probe->maximumZoom > level ? probe->maximumZoom : 1.0f / level;
        if (zoom <= probe->zoom) {
            probe->zoom = zoom;
            probe->stamp = probe->currentStamp;
        } else if (probe->zoom <= 0.0f) {
            probe->zoom = zoom;
            probe->stamp = probe->currentStamp;
        }
        return;
    }

    // Hatch over what lies beyond the audio.
    if (hatchX >= 0 && hatchX <= f.area.right()) {
        QColor hatch(Qt::black);
        hatch.setAlpha(50);
        painter->fillRect(QRect(QPoint(hatchX, f.area.top()), f.area.bottomRight()),
                          QBrush(hatch, Qt::DiagCrossPattern));
    }

    if (!request.label.isEmpty() && fits) {
        const QPoint anchor(laneArea.left() + 4, laneArea.top() + 2);
        if (!request.labelIcon.isNull())
            painter->drawPixmap(anchor + QPoint(-17, -1), request.labelIcon);
        painter->setFont(WavePainterFont());
        const QColor colour = request.style ? request.style->timeRuler.textColor : QColor(Qt::black);
        painter->setPen(QPen(colour, f.ratio));
        painter->drawText(anchor + QPoint(0, painter->fontMetrics().ascent() - 1), request.label);
    }

    if (!request.polyline.isEmpty()) {
        const TScopedAntialiasing antialiasing(painter, true);
        QColor colour = colourSet(0).waveform.normal;
        painter->setPen(QPen(colour, 2.0 * f.ratio));
        painter->drawPolyline(request.polyline.constData(), int(request.polyline.size()));
    }

    if (request.highlight && request.image) {
        const QColor background = colourSet(0).backgroundBottom.normal;
        const QColor inverse(255 - background.red(), 255 - background.green(), 255 - background.blue());
        painter->setPen(QPen(inverse, 3.0 * f.ratio));
        const int32_t x = (f.area.left() + f.area.right()) / 2;
        painter->drawLine(x, f.area.top(), x, f.area.bottom());
    }

    if (source && fits) {
        bool withProgress = false;
        const QString text = WaveformStatusText(peakStatus, f.rainbowStatus, withProgress);
        if (!text.isEmpty()) {
            painter->setFont(WavePainterFont());
            const QFontMetrics metrics = painter->fontMetrics();
            const QSize size(metrics.horizontalAdvance(text) + 30, metrics.height() + 10);
            QStyleOptionProgressBar option;
            option.rect = QRect(QPoint(f.area.center().x() - size.width() / 2, f.area.center().y() - size.height() / 2),
                                size);
            option.minimum = 0;
            option.maximum = 10000;
            option.progress = withProgress ? int32_t(std::clamp(source->imageBuildProgress(), 0.0, 1.0) * 10000) : 0;
            option.text = text;
            option.textAlignment = Qt::AlignCenter;
            option.textVisible = true;
            option.fontMetrics = metrics;
            option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
            QStyle* style = QApplication::style();
            if (style)
                style->drawControl(QStyle::CE_ProgressBar, &option, painter);
        }
    }
}
