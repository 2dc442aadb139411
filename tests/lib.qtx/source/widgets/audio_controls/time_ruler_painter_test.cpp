#include "lib.qtx/source/widgets/audio_controls/time_ruler_painter.h"

#include "lib.qtx/source/widgets/audio_controls/audio_control_hooks.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>

#include <cmath>

namespace {

// Records the label texts and their positions a paint draws.
class TRulerTextRecorder : public QPaintEngine
{
public:
    TRulerTextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.append(item.text());
        points.append(p);
    }
    void drawLines(const QLineF* /*lines*/, int count) override { lineCount += count; }
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
    QList<QPointF> points;
    int lineCount = 0;
};

class TRulerTextDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &recorder; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 1000;
        case PdmHeight: return 40;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return 1 * QPaintDevice::devicePixelRatioFScale();
        case PdmDepth: return 32;
        case PdmNumColors: return 256;
        default: return 1000;
        }
    }

    mutable TRulerTextRecorder recorder;
};

TTimeFormat RulerFormat(int kind, uint32_t flags, double rate)
{
    TTimeFormat format;
    format.kind = kind;
    format.flags = flags;
    format.metrics = TTimeFormatContext(rate);
    return format;
}

// A zoom that makes the clock label sample just narrower than the seconds.
TTimelineZoom ZoomForLabelSeconds(double seconds, double rate)
{
    const QFontMetrics metrics(QGuiApplication::font());
    const int width = metrics.horizontalAdvance(QStringLiteral("24 h 24 mn 24 s 240 ms"));
    return TTimelineZoom::samplesPerPixel(seconds * 0.95 * rate / width);
}

TEST(TimeRulerPainter, ClockStepsAreWholeSecondsWithTenOrMinutesWithSix)
{
    struct TCase
    {
        double labelSeconds;
        double step;
        int subdivisions;
    };
    for (const TCase c : {TCase{1.0, 1e10, 10}, TCase{60.0, 60e10, 6}, TCase{3600.0, 3600e10, 6},
                          TCase{0.25, 0.3e10, 10}}) {
        const TTimeFormat format = RulerFormat(TTimeFormat::k_clock, 961, 44100.0);
        const TTimelineZoom zoom = ZoomForLabelSeconds(c.labelSeconds, 44100.0);
        TTimeRulerPainter painter(&zoom, {0, 0, 0, QColor(), QColor(), &format}, Qt::white);
        QImage image(800, 30, QImage::Format_ARGB32_Premultiplied);
        QPainter qp(&image);
        QList<int64_t> positions;
        painter.paint(&qp, 0, zoom.pixelsToSamples(800), image.rect(), nullptr, &positions);
        EXPECT_EQ(painter.lastStep(), c.step) << c.labelSeconds;
        EXPECT_EQ(painter.lastSubdivisions(), c.subdivisions) << c.labelSeconds;
        ASSERT_FALSE(positions.isEmpty());
        const double stepSamples = c.step / 1e10 * 44100.0;
        for (const int64_t position : positions)
            EXPECT_NEAR(std::fmod(double(position), stepSamples), 0.0, 1.0) << position;
    }
}

TEST(TimeRulerPainter, TimecodeNeverStepsBelowAFrameUnlessPartsAreShown)
{
    struct TCase
    {
        uint32_t flags;
        double smallest;
    };
    const double frame = 1e10 / 25.0;
    for (const TCase c : {TCase{0x080002, frame}, TCase{0x080802, frame / 4}, TCase{0x081002, frame / 100}}) {
        TTimeFormat format = RulerFormat(TTimeFormat::k_timeCode, c.flags, 48000.0);
        format.metrics.setFrameRate(25.0);
        const TTimelineZoom zoom = TTimelineZoom::pixelsPerSample(1000.0);
        TTimeRulerPainter painter(&zoom, {0, 0, 0, QColor(), QColor(), &format}, Qt::white);
        QImage image(400, 30, QImage::Format_ARGB32_Premultiplied);
        QPainter qp(&image);
        painter.paint(&qp, 48000, 48001, image.rect());
        EXPECT_GE(painter.lastStep(), std::max(c.smallest, 10.0 / 48000.0 * 1e10)) << std::hex << c.flags;
        EXPECT_LE(painter.lastStep(), frame) << std::hex << c.flags;
    }
}

TEST(TimeRulerPainter, ZeroReadsZeroOrFirstBarAndTheXListHoldsNoNegativeX)
{
    struct TCase
    {
        int kind;
        uint32_t flags;
        const char* zero;
    };
    for (const TCase c : {TCase{TTimeFormat::k_clock, 961, "0"}, TCase{TTimeFormat::k_samples, 4, "0"},
                          TCase{TTimeFormat::k_bars, 0x80400008u, "1:1"}}) {
        const TTimeFormat format = RulerFormat(c.kind, c.flags, 44100.0);
        const TTimelineZoom zoom = TTimelineZoom::samplesPerPixel(200.0);
        TTimeRulerPainter painter(&zoom, {0, 0, 0, QColor(), QColor(), &format}, Qt::white);
        TRulerTextDevice device;
        QPainter qp(&device);
        QList<int> xs;
        painter.paint(&qp, 0, 200 * 1000, QRect(0, 0, 1000, 40), &xs);
        qp.end();
        ASSERT_FALSE(device.recorder.texts.isEmpty()) << c.zero;
        const auto zeroLabel = std::find_if(device.recorder.points.begin(), device.recorder.points.end(),
                                            [](const QPointF& p) { return p.x() == 3.0; });
        ASSERT_NE(zeroLabel, device.recorder.points.end()) << "the label of the tick at x 0: " << c.zero;
        const qsizetype at = zeroLabel - device.recorder.points.begin();
        EXPECT_EQ(device.recorder.texts.at(at), QString::fromLatin1(c.zero));
        EXPECT_GT(device.recorder.lineCount, 0);
        ASSERT_FALSE(xs.isEmpty());
        for (const int x : xs)
            EXPECT_GE(x, 0) << c.zero;
    }
}

TEST(TimeRulerPainter, LabelsOfALaterRangeAreTimesOfTheirTicks)
{
    const TTimeFormat format = RulerFormat(TTimeFormat::k_clock, 961, 1000.0);
    const TTimelineZoom zoom = ZoomForLabelSeconds(1.0, 1000.0);
    TTimeRulerPainter painter(&zoom, {0, 0, 0, QColor(), QColor(), &format}, Qt::white);
    TRulerTextDevice device;
    QPainter qp(&device);
    QList<int64_t> positions;
    painter.paint(&qp, 10'000, 10'000 + zoom.pixelsToSamples(1000), QRect(0, 0, 1000, 40), nullptr, &positions);
    qp.end();
    ASSERT_GE(device.recorder.texts.size(), 2);
    EXPECT_TRUE(device.recorder.texts.contains(QStringLiteral("11 s"))) << device.recorder.texts.join(u'|').toStdString();
}

TEST(TimeRulerPainter, PaintingAllocatesNothingOnceWarm)
{
    if (!TAllocationCounter::available())
        GTEST_SKIP() << "no allocation counter in this build";
    struct TCase
    {
        int kind;
        uint32_t flags;
        double samplesPerPixel;
    };
    for (const TCase c : {TCase{TTimeFormat::k_clock, 961, 100.0}, TCase{TTimeFormat::k_clock, 961, 0.5},
                          TCase{TTimeFormat::k_timeCode, 0x080002, 30.0}, TCase{TTimeFormat::k_samples, 4, 7.0},
                          TCase{TTimeFormat::k_bars, 0x80400008u, 300.0}}) {
        const TTimeFormat format = RulerFormat(c.kind, c.flags, 44100.0);
        const TTimelineZoom zoom = TTimelineZoom::samplesPerPixel(c.samplesPerPixel);
        TTimeRulerPainter painter(&zoom, {TTimeRulerPainter::k_raised, 0, 0, QColor(), QColor(), &format}, Qt::white);
        QImage image(1200, 30, QImage::Format_ARGB32_Premultiplied);
        QPainter qp(&image);
        QList<int> xs;
        QList<int64_t> positions;
        const int64_t start = 44100 * 60;
        const int64_t end = start + zoom.pixelsToSamples(1200);
        painter.paint(&qp, start, end, image.rect(), &xs, &positions);
        const TAllocationCounter counter;
        painter.paint(&qp, start, end, image.rect(), &xs, &positions);
        EXPECT_EQ(counter.count(), 0) << "kind " << c.kind << " at " << c.samplesPerPixel;
    }
}

} // namespace

namespace {

TEST(PlaybackRangeOverlay, FillsTheRangeBetweenEdgesOnlyWhenShown)
{
    auto& hooks = AudioControlHooks();
    const auto savedRange = hooks.showPlaybackRange;
    const auto savedColors = hooks.rulerColors;
    hooks.rulerColors = [] { return TRulerColors{Qt::white, Qt::black, Qt::red, Qt::blue, QPixmap()}; };
    TPlaybackRanges ranges;
    ranges.range = {1000, 1999};
    const TTimelineZoom zoom = TTimelineZoom::samplesPerPixel(10.0);
    for (const bool shown : {false, true}) {
        hooks.showPlaybackRange = [shown] { return shown; };
        QImage image(300, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawPlaybackRangeOverlay(&painter, ranges, 0, 3000, zoom, image.rect(), Qt::green);
        painter.end();
        EXPECT_EQ(image.pixelColor(150, 10), shown ? QColor(Qt::red) : QColor(Qt::white)) << shown;
        EXPECT_EQ(image.pixelColor(100, 10), shown ? QColor(Qt::blue) : QColor(Qt::white)) << shown;
        EXPECT_EQ(image.pixelColor(250, 10), QColor(Qt::white)) << shown;
    }
    hooks.showPlaybackRange = savedRange;
    hooks.rulerColors = savedColors;
}

} // namespace
