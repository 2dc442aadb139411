#include "source/wave_view/wave_painter.h"

#include "source/audio_files/peaks/peak_code.h"
#include "source/audio_files/peaks/waveform_preferences.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave_options.h"
#include "source/wave_view/wave_display_style.h"
#include "source/wave_view/wave_magnets.h"

#include "audio_types/envelope/envelope.h"
#include "audio_types/envelope/envelope_application.h"
#include "audio_types/envelope/envelope_render_cache.h"

#include "lib.qtx/source/dialogs/painting/line_painting.h"
#include "lib.qtx/source/dialogs/painting/painter_scopes.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/widgets/audio_controls/time_ruler_painter.h"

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

void DrawEnvelopeOverlay(TWaveformDrawRequest& request, QPainter* painter, const QRect& area, int32_t channelCount);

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

    // Filled again by this call's ruler.
    if (request.gridPositions)
        request.gridPositions->clear();
    if (source) {
        TRulerBandArguments band;
        band.painter = painter;
        band.callerKind = request.callerKind;
        band.length = source->length();
        band.first = request.first;
        band.last = request.last;
        band.zoning = &zoning;
        band.zoom = request.zoom;
        band.style = request.style;
        band.ruler = &request.ruler;
        band.gridPositions = request.markColours.grid.isValid() ? request.gridPositions : nullptr;
        band.magnets = request.magnets;
        band.magnetOffset = request.magnetOffset;
        band.endOfFileLine = request.endOfFileLine;
        band.tooNarrow = !fits;
        band.highlight = request.highlight;
        band.alternateColors = request.alternateColors;
        DrawRulerBand(band);
    }

    // Grid lines at the ruler's major ticks.
    if (request.markColours.grid.isValid() && request.gridPositions && !request.gridPositions->isEmpty()) {
        const int32_t from = std::max(0, request.clip.left());
        const int32_t windowRight = painter->window().right();
        const int32_t to = std::min(request.clip.right(), windowRight);
        painter->setPen(WavePainterLinePen(request.markColours.grid, request.markColours.dottedGrid, f.ratio));
        for (const int x : *request.gridPositions) {
            if (x >= from && x <= to)
                painter->drawLine(QPointF(x, f.area.top()), QPointF(x, f.area.bottom() - 1));
        }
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

    if (request.envelopes) {
        TWaveEnvelopePointCache* cache = request.envelopes->cache;
        if (!request.envelopes->envelopes.empty() && fits && areaHeight > 32)
            DrawEnvelopeOverlay(request, painter, laneArea, channelCount);
        else if (cache && !request.envelopes->envelopes.empty())
            cache->clear();
    }

    if (source) {
        const TWaveformTransients& marks = request.transients;
        if (request.magnets) {
            if (marks.transients)
                request.magnets->refreshMagnets(EMagnetKind::Transient | EMagnetKind::Release, true, marks.transients);
            if (marks.releases)
                request.magnets->refreshMagnets(EMagnetKind::Transient | EMagnetKind::Release, true, marks.releases);
        }
        if (request.showTransients) {
            const QColor colour = request.markColours.transientMark;
            const uint64_t selectedLanes =
                request.selectionLastX >= request.selectionFirstX ? request.selectedLanes : 0;
            if (marks.transients)
                DrawTransientMarks(painter, 0, marks.transients, *marks.transients, colour, request.first,
                                   request.last, request.zoom, zoning, selectedLanes, request.magnets,
                                   request.magnetOffset);
            if (marks.releases)
                DrawTransientMarks(painter, 1, marks.releases, *marks.releases, colour, request.first, request.last,
                                   request.zoom, zoning, selectedLanes, request.magnets, request.magnetOffset);
        }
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

// --- overlays ---

TWaveEnvelopePointCache::TEntry* TWaveEnvelopePointCache::find(uint64_t id)
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const TEntry& entry, uint64_t key) { return entry.id < key; });
    return it != m_entries.end() && it->id == id ? &*it : nullptr;
}

TWaveEnvelopePointCache::TEntry& TWaveEnvelopePointCache::findOrInsert(uint64_t id)
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const TEntry& entry, uint64_t key) { return entry.id < key; });
    if (it != m_entries.end() && it->id == id)
        return *it;
    TEntry entry;
    entry.id = id;
    m_rebuild = true;
    return *m_entries.insert(it, std::move(entry));
}

void TWaveEnvelopePointCache::clear()
{
    m_entries.clear();
    m_rebuild = true;
}

namespace {

// The ruler colours of the light and dark schemes; the schemes' colour
// tables have no ruler entries of their own.
struct TWaveRulerSchemeColours
{
    QColor fill;
    QColor frame;
    QColor markerText;
};

TWaveRulerSchemeColours WaveRulerSchemeColours()
{
    if (IsDarkColorScheme())
        return {QColor(60, 60, 60), QColor(30, 30, 30), QColor(220, 220, 220)};
    return {QColor(240, 240, 240), QColor(160, 160, 160), QColor(Qt::black)};
}

// Every major tick of the ruler becomes a time-ruler magnet.
class TRulerBandTickMagnets final : public ATimeRulerTickCallback
{
public:
    TRulerBandTickMagnets(AMagnetArray* magnets, int64_t offset, int32_t top, int32_t bottom, const void* owner)
        : m_magnets(magnets)
        , m_offset(offset)
        , m_top(top)
        , m_bottom(bottom)
        , m_owner(owner)
    {
    }

    void tick(int64_t position, const QRect& column) override
    {
        m_magnets->addMagnet(EMagnetKind::TimeRulerMark, position + m_offset,
                             QRect(column.left(), m_top, 1, std::max(1, m_bottom - m_top)), m_owner);
    }

private:
    AMagnetArray* m_magnets;
    int64_t m_offset;
    int32_t m_top;
    int32_t m_bottom;
    const void* m_owner;
};

TMarkerStripHits& RulerBandScratchHits()
{
    thread_local TMarkerStripHits hits;
    return hits;
}

// The markers of one sequence into the marker row, their rectangles into
// the hit entries and their positions into the magnets.
void DrawRulerBandMarkers(QPainter& painter, const TRulerBandArguments& a, const TMarkerSequence& markers,
                          EMagnetKind kind, const QColor& textColour)
{
    const TWaveformRulerInputs& ruler = *a.ruler;
    const QRect row = a.zoning->markerLineRect();
    TMarkerStripOptions options = ruler.markerOptions;
    options.labelColor = textColour;
    TMarkerStripHits* target = options.hits;
    TMarkerStripHits& scratch = RulerBandScratchHits();
    options.hits = &scratch;
    static const std::vector<TMarkerId> noSelection;
    PaintMarkerStrip(painter, row, a.zoom, a.first, markers,
                     ruler.selectedMarkers ? *ruler.selectedMarkers : noSelection, options);
    const int32_t bottom = a.zoning->top + std::max(0, a.zoning->bottom - a.zoning->top);
    for (const TMarkerStripHit& hit : scratch) {
        if (target)
            target->append(hit);
        if (!a.magnets)
            continue;
        const TMarkerHandle handle = markers.findById(hit.uid);
        if (!handle)
            continue;
        const int64_t position = markers.at(handle.index).position();
        const int64_t x = row.left() + a.zoom.samplesToPixels(double(position - a.first));
        a.magnets->addMagnet(kind, position + a.magnetOffset,
                             QRect(int32_t(std::clamp<int64_t>(x, -20000, 20000)), hit.rect.top(), 1,
                                   std::max(1, bottom - hit.rect.top())),
                             &markers);
    }
}

} // namespace

void DrawRulerBand(const TRulerBandArguments& a)
{
    if (!a.painter || !a.zoning)
        return;
    QPainter* painter = a.painter;
    const TWaveZoning& zoning = *a.zoning;
    const TScopedPainterState state(painter);
    const int32_t bandHeight = zoning.rulerBandHeight;
    const QRect area(QPoint(zoning.left, zoning.top - bandHeight), QPoint(zoning.right - 1, zoning.bottom - 1));
    // The hit entries hold what this call draws: none when the band is not drawn.
    if (a.ruler && a.ruler->markerOptions.hits)
        a.ruler->markerOptions.hits->resize(0);

    if (a.ruler && a.ruler->painter && bandHeight > 0 && !a.tooNarrow) {
        const TWaveformRulerInputs& ruler = *a.ruler;
        const TWaveRulerSchemeColours scheme = WaveRulerSchemeColours();
        QColor markerText = scheme.markerText;
        const QRect band(area.left(), zoning.top - bandHeight, area.width(), bandHeight);
        if (ruler.configurationFlags & TWaveformRulerInputs::kFilledWithLaneColours) {
            const TWaveChannelStyle fallback;
            const TWaveChannelStyle& set = a.style ? a.style->channelStyle(0) : fallback;
            const QColor fill =
                a.alternateColors ? set.backgroundTop.highlighted : set.backgroundTop.normal.lighter(110);
            painter->fillRect(band, fill);
            if (fill.lightness() < 70)
                markerText = QColor(150, 150, 150);
        } else {
            painter->fillRect(band, a.highlight ? QColor(210, 155, 255) : scheme.fill);
        }

        const void* owner = ruler.painter;
        std::optional<TRulerBandTickMagnets> tickMagnets;
        if (a.magnets)
            tickMagnets.emplace(a.magnets, a.magnetOffset, band.top(), area.bottom() + 1, owner);
        ruler.painter->paint(painter, a.first, a.last, band, a.gridPositions, nullptr,
                             tickMagnets ? &*tickMagnets : nullptr);
        if (a.callerKind != 2) {
            painter->setPen(QPen(scheme.frame, 1.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(band.adjusted(0, 0, -1, -1));
        }

        for (size_t i = 0; i < ruler.markers.size(); ++i) {
            if (!ruler.markers[i])
                continue;
            const EMagnetKind kind = i == 0 ? EMagnetKind::Marker : EMagnetKind::SecondMarker;
            DrawRulerBandMarkers(*painter, a, *ruler.markers[i], kind, markerText);
        }
    }

    if (a.endOfFileLine && a.length > 0) {
        const int64_t lastFrame = a.length - 1;
        if (lastFrame >= a.first && lastFrame <= a.last) {
            const double spp = a.zoom.samplesPerPixelRatio();
            const int64_t d = lastFrame - a.first;
            // The last pixel column of the frame.
            const int64_t column = spp >= 1.0 ? a.zoom.samplesToPixels(double(d))
                                              : int64_t(std::floor((d + 1) / spp)) - 1;
            const int32_t x = area.left() + int32_t(std::clamp<int64_t>(column, -20000, 20000));
            const QColor colour = a.style ? a.style->endOfFileColor : QColor(0xb0, 0xb0, 0xb0);
            if (WavePainterVisible(colour)) {
                painter->setPen(QPen(colour, 1.0, Qt::DashLine));
                painter->drawLine(x, area.top(), x, area.bottom());
            }
        }
    }
}

namespace {

QPixmap TransientCornerPixmap(const QColor& colour, bool mirrorHorizontally, bool mirrorVertically)
{
    // A filled right triangle in the top-left corner of an 8-pixel square.
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(8, 0), QPoint(0, 8)}));
    }
    return QPixmap::fromImage(image.mirrored(mirrorHorizontally, mirrorVertically));
}

std::pair<QPixmap, QPixmap> MakeTransientMarkPair(const QColor& colour, bool mirrorHorizontally)
{
    return {TransientCornerPixmap(colour, mirrorHorizontally, false),
            TransientCornerPixmap(colour, mirrorHorizontally, true)};
}

} // namespace

const std::pair<QPixmap, QPixmap>& GetTransientMarkPixmaps(int32_t kind)
{
    // corner_purple, corner_blue mirrored, corner_red, corner_red mirrored.
    static const std::array<std::pair<QPixmap, QPixmap>, 4> pairs = {
        MakeTransientMarkPair(QColor(150, 60, 200), false), MakeTransientMarkPair(QColor(40, 90, 230), true),
        MakeTransientMarkPair(QColor(220, 40, 40), false), MakeTransientMarkPair(QColor(220, 40, 40), true)};
    switch (kind) {
    case 1:
        return pairs[1];
    case 2:
        return pairs[2];
    case 3:
        return pairs[3];
    default:
        return pairs[0];
    }
}

void DrawTransientMarks(QPainter* painter, int32_t kind, const void* owner, const std::vector<int64_t>& positions,
                        const QColor& colour, int64_t first, int64_t last, const TTimelineZoom& zoom,
                        const TWaveZoning& zoning, uint64_t selectedLanes, AMagnetArray* magnets,
                        int64_t magnetOffset)
{
    if (!painter || positions.empty() || last < first)
        return;
    const QRect area = zoning.areaRect();
    int32_t top = area.top();
    int32_t bottom = area.bottom();
    if (selectedLanes != 0 && zoning.laneCount() > 0) {
        int32_t lowest = -1;
        int32_t highest = -1;
        for (int32_t i = 0; i < std::min(zoning.laneCount(), 64); ++i) {
            if (!(selectedLanes >> i & 1))
                continue;
            if (lowest < 0)
                lowest = i;
            highest = i;
        }
        if (lowest >= 0) {
            top = zoning.laneRect(lowest, false).top();
            bottom = zoning.laneRect(highest, false).bottom();
        }
    }
    const std::pair<QPixmap, QPixmap>& corners = GetTransientMarkPixmaps(kind);
    const int32_t cornerShift = kind == 1 || kind == 3 ? -8 : 0;
    const TScopedPainterState state(painter);
    painter->setPen(QPen(colour, 1.0));
    auto it = std::lower_bound(positions.begin(), positions.end(), first);
    for (; it != positions.end() && *it <= last; ++it) {
        const int64_t position = *it;
        const int32_t x = area.left() + int32_t(std::clamp<int64_t>(zoom.samplesToPixels(double(position - first)),
                                                                    -20000, 20000));
        painter->drawLine(x, top, x, bottom);
        painter->drawPixmap(x + cornerShift, top, corners.first);
        painter->drawPixmap(x + cornerShift, bottom + 1 - 8, corners.second);
        if (magnets)
            magnets->addMagnet(kind == 1 ? EMagnetKind::Release : EMagnetKind::Transient, position + magnetOffset,
                               QRect(QPoint(x, top), QPoint(x, bottom)), owner);
    }
}

namespace {

QIcon EnvelopeHandleIcon(const QColor& fill, const QColor& border, bool diamond)
{
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(border);
    painter.setBrush(fill);
    if (diamond)
        painter.drawPolygon(QPolygon({QPoint(4, 0), QPoint(8, 4), QPoint(4, 8), QPoint(0, 4)}));
    else
        painter.drawRect(QRect(1, 1, 6, 6));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

const TEnvelopeHandleIcons& EnvelopeHandleIcons()
{
    static const TEnvelopeHandleIcons icons = [] {
        TEnvelopeHandleIcons made;
        made.normal = EnvelopeHandleIcon(QColor(255, 255, 255), QColor(60, 60, 60), false);
        made.alternate = EnvelopeHandleIcon(QColor(255, 255, 255), QColor(60, 60, 60), true);
        made.editedNormal = EnvelopeHandleIcon(QColor(255, 220, 0), QColor(0, 0, 0), false);
        made.editedAlternate = EnvelopeHandleIcon(QColor(255, 220, 0), QColor(0, 0, 0), true);
        made.bottom = EnvelopeHandleIcon(QColor(180, 180, 180), QColor(60, 60, 60), true);
        made.selected = EnvelopeHandleIcon(QColor(255, 60, 60), QColor(0, 0, 0), false);
        return made;
    }();
    return icons;
}

QColor ThemeEnvelopeColour()
{
    return IsDarkColorScheme() ? QColor(255, 200, 60) : QColor(230, 120, 0);
}

namespace {

int32_t EnvelopeMarginOfHeight(int32_t height, int32_t small, int32_t medium)
{
    if (height < small)
        return 0;
    if (height < medium)
        return 4;
    return 8;
}

} // namespace

TEnvelopeVerticalMap EnvelopeVerticalMap(const TWaveZoning& zoning, int32_t channelCount, const TEnvelope& envelope)
{
    TEnvelopeVerticalMap map;
    const int32_t lanes = zoning.laneCount();
    if (lanes == 0)
        return map;
    const auto laneBottom = [&zoning](int32_t lane) { return int32_t(zoning.lanes[size_t(lane)].bottom); };
    if (channelCount != 2) {
        if (lanes >= 3) {
            const int32_t areaHeight = zoning.bottom - zoning.top;
            map.halfHeight = (areaHeight - 2) / 2;
            map.margin = EnvelopeMarginOfHeight(areaHeight, 80, 200);
            map.base = zoning.bottom - map.margin;
        } else {
            map.halfHeight = zoning.lanes[0].innerHeight / 2;
            map.margin = EnvelopeMarginOfHeight(map.halfHeight, 40, 100);
            map.base = laneBottom(0) - map.margin;
        }
        return map;
    }
    if (envelope.isChannelBound()) {
        const int32_t lane = std::clamp(int32_t(envelope.channelIndex()), 0, lanes - 1);
        const int32_t inner = zoning.lanes[size_t(lane)].innerHeight;
        map.halfHeight = inner / 2 + 1;
        map.margin = EnvelopeMarginOfHeight(inner / 2, 40, 100);
        map.base = laneBottom(lane) - map.margin;
        return map;
    }
    const int32_t lane = std::min(1, lanes - 1);
    const int32_t inner = zoning.lanes[size_t(lane)].innerHeight;
    map.halfHeight = inner + 1;
    map.margin = EnvelopeMarginOfHeight(inner, 80, 200);
    map.base = laneBottom(lane) - map.margin;
    return map;
}

namespace {

struct TEnvelopeOverlayView
{
    int32_t left = 0;
    int64_t rangeStart = 0; // first visible frame in envelope positions
    int64_t rangeEnd = 0;
    TTimelineZoom zoom;
};

double EnvelopeOverlayX(const TEnvelopeOverlayView& view, double position, bool lastPixel)
{
    const double d = position - double(view.rangeStart);
    const double spp = view.zoom.samplesPerPixelRatio();
    double pixel = std::floor(d / spp);
    if (lastPixel && spp < 1.0)
        pixel = std::floor((d + 1.0) / spp) - 1.0;
    return std::clamp(view.left + pixel, -16000.0, 16000.0);
}

// Points from the last one at or before the range start up to the first
// one beyond the range; a point on the x of the two before it only moves
// the last one.
template <class TPoint, class TPositionOf, class TLevelOf>
void BuildEnvelopePointList(const TPoint* points, qsizetype count, const TEnvelopeOverlayView& view,
                            const TEnvelopeVerticalMap& map, TPositionOf positionOf, TLevelOf levelOf,
                            bool dropEqualFinal, std::vector<QPointF>& out, int32_t& start)
{
    out.clear();
    start = -1;
    qsizetype begin = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (positionOf(points[i]) <= double(view.rangeStart))
            begin = i;
        else
            break;
    }
    if (begin < 0)
        return;
    start = int32_t(begin);
    for (qsizetype i = begin; i < count; ++i) {
        if (dropEqualFinal && i == count - 1 && i > begin && positionOf(points[i]) == positionOf(points[i - 1]))
            break;
        const bool beyond = positionOf(points[i]) > double(view.rangeEnd);
        const bool last = beyond || i == count - 1;
        const QPointF point(EnvelopeOverlayX(view, positionOf(points[i]), last), map.yOf(levelOf(points[i])));
        const size_t n = out.size();
        if (n >= 2 && out[n - 1].x() == point.x() && out[n - 2].x() == point.x())
            out[n - 1].setY(point.y());
        else
            out.push_back(point);
        if (beyond)
            break;
    }
}

void DrawEnvelopeOverlay(TWaveformDrawRequest& request, QPainter* painter, const QRect& area, int32_t channelCount)
{
    TWaveformEnvelopeSet& set = *request.envelopes;
    TWaveEnvelopePointCache* cache = set.cache;
    const auto visible = [&set](const TEnvelope& envelope) {
        switch (set.filter) {
        case 0:
            return false;
        case 1:
            return envelope.typeKey.code == kVolume;
        case 2:
            return envelope.typeKey.code == kPan;
        case 4:
            return true;
        default:
            return set.store ? envelope.matchesFilter(set.filter, *set.store) : true;
        }
    };
    bool any = false;
    for (const TEnvelope* envelope : set.envelopes)
        any = any || (envelope && visible(*envelope));
    if (!any)
        return;

    const TWaveZoning& zoning = *request.zoning;
    const QRect clip = request.clip;
    TEnvelopeOverlayView view;
    view.left = area.left();
    view.rangeStart = request.first - set.startFrame;
    view.rangeEnd = request.last - set.startFrame;
    view.zoom = request.zoom;
    const TEnvelopeHandleIcons& icons = EnvelopeHandleIcons();
    thread_local TWaveEnvelopePointCache::TEntry uncached;

    for (const TEnvelope* envelope : set.envelopes) {
        if (!envelope || !visible(*envelope))
            continue;
        const bool edited = envelope->uid == set.editedId;
        const TScopedAntialiasing antialiasing(painter, request.emphasis);
        double width = 1.0;
        if (set.allThick || (request.emphasis && edited))
            width = 1.5;
        else if (request.emphasis)
            width = 0.8;
        QColor colour;
        if (request.callerKind == 1)
            colour = ThemeEnvelopeColour();
        else
            colour = envelope->active ? QColor(Qt::black) : QColor(140, 140, 140);

        // A new entry marks the cache: it and every later envelope are built.
        TWaveEnvelopePointCache::TEntry* entry = cache ? &cache->findOrInsert(envelope->uid) : &uncached;
        const bool build = !cache || cache->needsRebuild();
        const TEnvelopeRenderState* state = set.store ? set.store->findState(envelope->uid) : nullptr;
        const bool curved = state && state->shaped;
        if (build) {
            const TEnvelopeVerticalMap map = EnvelopeVerticalMap(zoning, channelCount, *envelope);
            int32_t start = -1;
            if (curved) {
                BuildEnvelopePointList(
                    state->rendered.constData(), state->rendered.size(), view, map,
                    [](const TRenderedPoint& p) { return double(p.position); },
                    [](const TRenderedPoint& p) { return double(p.level); }, false, entry->upper, start);
            } else {
                entry->upper.clear();
            }
            BuildEnvelopePointList(
                envelope->points.data(), envelope->points.size(), view, map,
                [](const TEnvelopePoint& p) { return p.position; },
                [](const TEnvelopePoint& p) { return double(p.level); }, true, entry->lower, entry->start);
            if (cache)
                cache->countRebuild();
        }

        painter->setPen(QPen(colour, width));
        painter->setBrush(Qt::NoBrush);
        if (curved) {
            const QPointF* points = entry->upper.data();
            qsizetype count = qsizetype(entry->upper.size());
            if (envelope->typeKey.code == kVolume) {
                if (count >= 2 && points[count - 1].x() == points[count - 2].x())
                    --count;
                if (count >= 2 && points[0].x() == points[1].x()) {
                    ++points;
                    --count;
                }
            }
            if (count >= 2)
                painter->drawPolyline(points, int(count));
        } else if (entry->lower.size() >= 2) {
            painter->drawPolyline(entry->lower.data(), int(entry->lower.size()));
        }

        if (!envelope->active || entry->start < 0)
            continue;
        for (size_t k = 0; k < entry->lower.size(); ++k) {
            const qsizetype index = entry->start + qsizetype(k);
            if (index >= envelope->points.size())
                break;
            const TEnvelopePoint& point = envelope->points[index];
            if (!envelope->isPointShown(point))
                continue;
            const uint32_t flags = point.flags;
            const QIcon* icon = nullptr;
            QRect box(int32_t(std::lround(entry->lower[k].x())) - 4, int32_t(std::lround(entry->lower[k].y())) - 4, 9,
                      9);
            if ((flags & 0x8003) == 0x8002 || (flags & 0x20005) == 0x20004) {
                icon = &icons.bottom;
                box.moveTop(area.bottom() + 1 - 9);
            } else if ((flags & kPointSelected) && edited) {
                icon = &icons.selected;
            } else if ((flags & kSectionBits) == kSectionBits) {
                icon = edited ? &icons.editedAlternate : &icons.alternate;
            } else {
                icon = edited ? &icons.editedNormal : &icons.normal;
            }
            if ((flags & 0x10006) == 0x10006 && box.left() < clip.left() && box.left() >= clip.left() - 4)
                box.moveLeft(clip.left());
            const int32_t over = box.right() - clip.right();
            if ((flags & 0x20006) == 0x20006 && over >= 2 && over <= 5)
                box.moveRight(clip.right());
            icon->paint(painter, box, Qt::AlignCenter);
        }
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (cache)
        cache->markClean();
}

} // namespace
