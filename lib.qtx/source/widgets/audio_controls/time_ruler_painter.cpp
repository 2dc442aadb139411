#include "lib.qtx/source/widgets/audio_controls/time_ruler_painter.h"

#include "foundation/numbers/number_text.h"
#include "foundation/numbers/time_text.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/dialogs/painting/painter_scopes.h"
#include "lib.qtx/source/widgets/audio_controls/audio_control_hooks.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPalette>

#include <array>
#include <cmath>

namespace {

constexpr double kRulerUnitsPerSecond = 1e10; // clock and timecode steps count 10^-10 s
constexpr double kRulerMinute = 60.0 * kRulerUnitsPerSecond;
constexpr double kRulerHour = 3600.0 * kRulerUnitsPerSecond;
constexpr uint32_t kRulerFramesOnly = 0x1000000;
constexpr uint32_t kRulerQuarterFrames = 0x800;
constexpr uint32_t kRulerHundredthFrames = 0x1000;
constexpr uint32_t kRulerLegends = 0x8000;
constexpr uint32_t kRulerTicksShown = 0x80000000u;
constexpr uint32_t kRulerSampleLabel = 0x100;
// Ticks a paint draws at most, against a damaged zoom or format.
constexpr int kRulerMaxMajorTicks = 100000;

// Descending tables; a nice value at least w is the smallest entry >= w.
constexpr std::array<double, 79> RulerDecimalTable()
{
    std::array<double, 79> table{};
    int i = 0;
    table[i++] = 1e16;
    double power = 1e15;
    for (int p = 15; p >= 3; --p, power /= 10.0) {
        table[i++] = 7.5 * power;
        table[i++] = 5 * power;
        table[i++] = 3 * power;
        table[i++] = 2 * power;
        table[i++] = power;
    }
    for (const double small : {750.0, 500.0, 300.0, 200.0, 100.0, 50.0, 30.0, 20.0, 10.0, 5.0, 3.0, 2.0, 1.0})
        table[i++] = small;
    return table;
}

constexpr std::array<double, 59> RulerClockTable()
{
    std::array<double, 59> table{};
    int i = 0;
    for (int hours = 10; hours >= 1; --hours)
        table[i++] = hours * kRulerHour;
    for (const double minutes : {30.0, 20.0, 10.0, 5.0, 2.0, 1.0})
        table[i++] = minutes * kRulerMinute;
    for (const double seconds : {30.0, 20.0, 10.0, 5.0, 3.0, 2.0, 1.0})
        table[i++] = seconds * kRulerUnitsPerSecond;
    // 0.5 s down to 0.1 µs (1000 units).
    double power = 1e9;
    for (int p = 9; p >= 3; --p, power /= 10.0) {
        table[i++] = 5 * power;
        table[i++] = 3 * power;
        table[i++] = 2 * power;
        table[i++] = power;
    }
    return table;
}

constexpr std::array<double, 13> kRulerFrameTable = {1000, 500, 300, 200, 100, 50, 30, 20, 10, 5, 3, 2, 1};
constexpr std::array<double, 79> kRulerDecimalTable = RulerDecimalTable();
constexpr std::array<double, 59> kRulerClockTable = RulerClockTable();

template <size_t N>
double RulerNiceAtLeast(const std::array<double, N>& table, double w)
{
    for (size_t i = N; i-- > 0;) {
        if (table[i] >= w)
            return table[i];
    }
    return table[0];
}

} // namespace

TTimeRulerPainter::TTimeRulerPainter(const TTimelineZoom* zoom, const TOptions& options, const QColor& background)
    : m_zoom(zoom)
    , m_options(options)
    , m_background(background)
    , m_font(TFontRegistry::instance() ? TFontRegistry::instance()->font(options.fontRole, 0)
                                       : QGuiApplication::font())
    , m_metrics(m_font)
{
    m_height = (m_metrics.height() * 5 - 5) / 3;
    m_labelWidth = m_metrics.horizontalAdvance(labelSample());
}

bool TTimeRulerPainter::ticksShown() const
{
    return m_options.format && (m_options.format->flags & kRulerTicksShown);
}

QString TTimeRulerPainter::labelSample() const
{
    const uint32_t flags = m_options.format ? m_options.format->flags : 961;
    if (flags & kTimeTimecode) {
        if (flags & kRulerFramesOnly)
            return QStringLiteral("000000000");
        if (flags & kRulerLegends) {
            return (flags & (kRulerQuarterFrames | kRulerHundredthFrames)) ? QStringLiteral("24h 24mn 24s 240fr 00hf")
                                                                             : QStringLiteral("24h 24mn 24s 240fr");
        }
        return QStringLiteral("00.00.00.000.00");
    }
    if (flags & kTimeClock)
        return QStringLiteral("24 h 24 mn 24 s 240 ms");
    if (flags & kTimeSamples)
        return QStringLiteral("8 000 000 000 smp");
    if (flags & kTimeBarsBeats)
        return QStringLiteral("000 000.000.0000");
    return QStringLiteral("24 h 24 mn 24 s 240 ms");
}

int64_t TTimeRulerPainter::SamplesToMusical(double samples) const
{
    return int64_t(std::round(unitsOfSamples(samples)));
}

double TTimeRulerPainter::MusicalToSamples(double units) const
{
    return samplesOfUnits(units);
}

double TTimeRulerPainter::unitsOfSamples(double samples) const
{
    const TTimeFormat& format = *m_options.format;
    const double rate = format.metrics.sampleRate();
    switch (format.kind) {
    case TTimeFormat::k_samples:
    case TTimeFormat::k_sampleBlocks:
        return samples;
    case TTimeFormat::k_bars: {
        const TMusicalTiming& timing = format.metrics.musical();
        const double quarters = samples / rate * timing.tempo / 60.0;
        return ticksShown() ? quarters * timing.ticksPerQuarter : quarters;
    }
    default:
        return samples / rate * kRulerUnitsPerSecond;
    }
}

double TTimeRulerPainter::samplesOfUnits(double units) const
{
    const TTimeFormat& format = *m_options.format;
    const double rate = format.metrics.sampleRate();
    switch (format.kind) {
    case TTimeFormat::k_samples:
    case TTimeFormat::k_sampleBlocks:
        return units;
    case TTimeFormat::k_bars: {
        const TMusicalTiming& timing = format.metrics.musical();
        const double quarters = ticksShown() ? units / timing.ticksPerQuarter : units;
        return quarters * 60.0 / timing.tempo * rate;
    }
    default:
        return units / kRulerUnitsPerSecond * rate;
    }
}

double TTimeRulerPainter::chooseStep(double minimumSamples, int& subdivisions, uint32_t& labelFlags) const
{
    const TTimeFormat& format = *m_options.format;
    const double w = unitsOfSamples(minimumSamples);
    subdivisions = 10;
    labelFlags = format.flags;
    double v = 0.0;
    switch (format.kind) {
    case TTimeFormat::k_clock:
        v = RulerNiceAtLeast(kRulerClockTable, w);
        if (v == kRulerMinute || v == kRulerHour)
            subdivisions = 6;
        if (v < 1e7 && format.flags == 961)
            labelFlags = 1985;
        break;
    case TTimeFormat::k_timeCode:
    case TTimeFormat::k_frameSnapped: {
        const bool decimal = format.kind == TTimeFormat::k_frameSnapped || (format.flags & kRulerFramesOnly);
        v = decimal ? RulerNiceAtLeast(kRulerDecimalTable, w) : RulerNiceAtLeast(kRulerClockTable, w);
        if (v < kRulerUnitsPerSecond) {
            const double frame = std::round(kRulerUnitsPerSecond / format.metrics.frameRate());
            if (v >= frame) {
                v = RulerNiceAtLeast(kRulerFrameTable, std::ceil(v / frame)) * frame;
            } else {
                double part = frame;
                if (format.flags & kRulerQuarterFrames)
                    part = frame / 4.0;
                else if (format.flags & kRulerHundredthFrames)
                    part = frame / 100.0;
                v = std::ceil(v / part) * part;
            }
            v = std::max(v, 10.0 / format.metrics.sampleRate() * kRulerUnitsPerSecond);
        }
        if (v == kRulerMinute || v == kRulerHour)
            subdivisions = 6;
        break;
    }
    case TTimeFormat::k_samples:
    case TTimeFormat::k_sampleBlocks:
        v = RulerNiceAtLeast(kRulerDecimalTable, w);
        if (v < 10)
            subdivisions = int(v);
        break;
    case TTimeFormat::k_bars: {
        const TMusicalTiming& timing = format.metrics.musical();
        const double quarterUnit = ticksShown() ? timing.ticksPerQuarter : 1.0;
        const double beat = 4.0 / timing.beatUnit * quarterUnit;
        const double bar = beat * timing.beatsPerMeasure;
        const double m = std::max(1.0, w);
        if (bar < m) {
            v = bar * RulerNiceAtLeast(kRulerDecimalTable, std::ceil(m / bar));
        } else if (!ticksShown()) {
            v = std::ceil(m / beat) * beat;
            if (std::fmod(bar, v) != 0.0)
                v = std::ceil(v / bar) * bar;
        } else if (beat >= m) {
            v = std::min(RulerNiceAtLeast(kRulerDecimalTable, m), beat);
        } else {
            v = beat * RulerNiceAtLeast(kRulerDecimalTable, std::ceil(m / beat));
        }
        break;
    }
    default:
        v = RulerNiceAtLeast(kRulerClockTable, w);
        break;
    }
    return v;
}

const QPen& TTimeRulerPainter::cachedPen(QPen& pen, const QColor& color)
{
    if (pen.color() != color || pen.style() != Qt::SolidLine)
        pen = QPen(color, 0);
    return pen;
}

const QStaticText& TTimeRulerPainter::labelText(QStringView text)
{
    for (const TLabelCacheEntry& entry : m_labelCache) {
        if (entry.text == text)
            return entry.label;
    }
    TLabelCacheEntry& entry = m_labelCache[m_labelCacheNext];
    m_labelCacheNext = (m_labelCacheNext + 1) % m_labelCache.size();
    entry.text = text.toString();
    entry.label = QStaticText(entry.text);
    entry.label.setTextFormat(Qt::PlainText);
    return entry.label;
}

int TTimeRulerPainter::paint(QPainter* painter, int64_t start, int64_t /*end*/, const QRect& rect, QList<int>* xList,
                             QList<int64_t>* positionList, ATimeRulerTickCallback* callback)
{
    if (xList)
        xList->clear();
    if (positionList)
        positionList->clear();
    if (rect.isEmpty() || !m_options.format || !m_zoom)
        return 0;
    if (callback) {
        if (callback->inUse)
            callback = nullptr;
        else
            callback->inUse = true;
    }
    const TTimeFormat& format = *m_options.format;
    const TRulerColors& scheme = RulerColors();
    const bool own = m_options.flags & k_ownColors;

    // Restored by hand: QPainter::save allocates a state record per call.
    // The label font stays: every QPainter::setFont allocates.
    const QPen savedPen = painter->pen();
    const QBrush savedBrush = painter->brush();

    if (!(m_options.flags & k_raised) || own) {
        if (m_background.alpha() != 0 && m_background != QColor(Qt::transparent))
            painter->fillRect(rect, m_background);
    } else {
        painter->fillRect(rect, scheme.background);
        painter->setPen(cachedPen(m_linePen, QGuiApplication::palette().color(QPalette::Dark)));
        painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    }
    if (painter->font() != m_font)
        painter->setFont(m_font);

    const double minimumSamples = std::max(5.0, double(m_zoom->pixelsToSamples(m_labelWidth)));
    int n = 10;
    uint32_t labelFlags = format.flags;
    const double v = chooseStep(minimumSamples, n, labelFlags);
    m_lastStep = v;
    m_lastSubdivisions = n;

    TDrawScratch& scratch = GetThreadDrawScratch();
    QList<QPointF>& lines = scratch.pointLists[1];
    QList<double>& labelX = scratch.moreLists[0];
    QList<double>& labelUnits = scratch.moreLists[1];
    lines.resize(0);
    labelX.resize(0);
    labelUnits.resize(0);

    const double offset = double(format.timeOffset);
    const double spp = m_zoom->samplesPerPixelRatio();
    const double stepPixels = samplesOfUnits(v) / spp;
    const int h = m_height;
    const int bottom = rect.top() + rect.height();
    double units = std::floor((unitsOfSamples(double(start) + offset) - v) / v) * v;
    bool havePrevious = false;
    int64_t previousX = 0;
    int64_t previousPosition = 0;
    for (int count = 0; v > 0.0 && count < kRulerMaxMajorTicks; ++count, units += v) {
        const int64_t position = int64_t(std::llround(samplesOfUnits(units) - offset));
        const int64_t x = rect.left() + m_zoom->samplesToPixels(double(position - start));
        if (double(x) < rect.left() - 1.5 * stepPixels)
            continue;
        if (havePrevious) {
            for (int i = 0; i < n; ++i) {
                const int64_t tx = previousX + (x - previousX) * i / n;
                int tickHeight = h / 5;
                if (i == 0)
                    tickHeight = h - 1;
                else if (i == n / 2 && n % 2 == 0 && n >= 4)
                    tickHeight = h / 3;
                lines.append(QPointF(double(tx) + 0.5, bottom - tickHeight));
                lines.append(QPointF(double(tx) + 0.5, bottom - 1));
            }
            if (xList && previousX >= 0)
                xList->append(int(previousX));
            if (positionList)
                positionList->append(previousPosition);
            if (callback)
                callback->tick(previousPosition, QRect(int(previousX), rect.top(), int(x - previousX), rect.height()));
        }
        if (x <= rect.right()) {
            labelX.append(double(x));
            labelUnits.append(units);
        }
        havePrevious = true;
        previousX = x;
        previousPosition = position;
        if (x > rect.right())
            break;
    }

    painter->setPen(cachedPen(m_tickPen, own ? m_options.tickColor : scheme.pen));
    painter->drawLines(lines.constData(), int(lines.size() / 2));

    painter->setPen(cachedPen(m_labelPen, own ? m_options.labelColor : scheme.pen));
    int styleOffset = 0;
    if (m_options.labelStyle == 1)
        styleOffset = m_options.fontRole == 4 ? 2 : 0;
    else if (m_options.fontRole == 2 && h == 16)
        styleOffset = -2;
    else if (m_options.fontRole == 0)
        styleOffset = -1;
    const int baseline = rect.top() + h - h / 3 - m_metrics.descent() - styleOffset;
    const int labelTop = baseline - m_metrics.ascent();
    const uint32_t extra = (format.kind == TTimeFormat::k_samples || format.kind == TTimeFormat::k_frameSnapped ||
                            (format.kind == TTimeFormat::k_timeCode && (format.flags & kRulerFramesOnly)))
                               ? kRulerSampleLabel
                               : 0;
    char16_t buffer[kTimeTextSize];
    for (qsizetype i = 0; i < labelX.size(); ++i) {
        const double position = std::round(samplesOfUnits(labelUnits.at(i)));
        qsizetype length = 0;
        if (format.kind == TTimeFormat::k_sampleBlocks) {
            length = Int64ToString(buffer, int64_t(std::llround(position * format.blockFactor)), 0);
        } else if (position == 0.0) {
            const char* zero = format.kind == TTimeFormat::k_bars ? "1:1" : "0";
            for (length = 0; zero[length]; ++length)
                buffer[length] = char16_t(zero[length]);
        } else {
            length = TimeToString(buffer, position, labelFlags, format.metrics, extra);
        }
        const QStringView text(buffer, length);
        painter->drawStaticText(QPointF(labelX.at(i) + 3.0, labelTop), labelText(text));
    }

    painter->setPen(savedPen);
    painter->setBrush(savedBrush);
    if (callback)
        callback->inUse = false;
    return 0;
}

void DrawPlaybackRangeOverlay(QPainter* painter, const TPlaybackRanges& ranges, int64_t start, int64_t end,
                              const TTimelineZoom& zoom, const QRect& rect, const QColor& anchorRollColor)
{
    if (rect.isEmpty() || end < start)
        return;
    const bool showRange = ShowPlaybackRange();
    const bool showAnchor = ShowPlaybackAnchor();
    const bool showRolls = ShowPlaybackRollTimes();
    if (!showRange && !showAnchor)
        return;
    const TRulerColors& scheme = RulerColors();
    const TScopedPainterState state(painter);
    const auto xOf = [&](int64_t position) {
        return int(rect.left() + zoom.samplesToPixels(double(position - start)));
    };
    const auto fillSpan = [&](int64_t first, int64_t last, const QBrush& brush, int top, int height) {
        first = std::max(first, start);
        last = std::min(last, end);
        if (last < first)
            return;
        const int left = std::max(xOf(first), rect.left());
        const int right = std::min(xOf(last), rect.right());
        if (right >= left)
            painter->fillRect(QRect(left, top, right - left + 1, height), brush);
    };
    const auto edges = [&](const TSampleRange& range) {
        painter->setPen(scheme.edge);
        for (const int64_t at : {range.first, range.last}) {
            if (at >= start && at <= end)
                painter->drawLine(xOf(at), rect.top(), xOf(at), rect.bottom());
        }
    };
    if (showRange && !ranges.range.isEmpty()) {
        fillSpan(ranges.range.first, ranges.range.last, QBrush(scheme.range), rect.top(), rect.height());
        if (showRolls) {
            const QBrush dense(scheme.range, Qt::Dense4Pattern);
            fillSpan(ranges.range.first - ranges.rangePreRoll, ranges.range.first - 1, dense, rect.top(), rect.height());
            fillSpan(ranges.range.last + 1, ranges.range.last + ranges.rangePostRoll, dense, rect.top(), rect.height());
        }
        edges(ranges.range);
    }
    if (showRange && !ranges.second.isEmpty()) {
        fillSpan(ranges.second.first, ranges.second.last, QBrush(scheme.range, Qt::DiagCrossPattern), rect.top(),
                 rect.height());
        edges(ranges.second);
    }
    if (showAnchor && ranges.anchor >= 0 && ranges.anchor >= start && ranges.anchor <= end) {
        const QPixmap& pixmap = scheme.anchor;
        const int pixmapHeight = pixmap.isNull() ? 8 : int(pixmap.height() / pixmap.devicePixelRatio());
        const int top = rect.bottom() + 1 - pixmapHeight;
        if (showRolls) {
            const QBrush dense(anchorRollColor, Qt::Dense4Pattern);
            fillSpan(ranges.anchor - ranges.anchorPreRoll, ranges.anchor - 1, dense, top, pixmapHeight);
            fillSpan(ranges.anchor + 1, ranges.anchor + ranges.anchorPostRoll, dense, top, pixmapHeight);
        }
        if (!pixmap.isNull()) {
            const int width = int(pixmap.width() / pixmap.devicePixelRatio());
            painter->drawPixmap(xOf(ranges.anchor) - width / 2, top, pixmap);
        }
    }
}
