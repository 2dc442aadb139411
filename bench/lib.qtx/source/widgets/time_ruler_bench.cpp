// The time ruler of a one-hour file at several zooms beside QPainter::drawLines
// of the same tick lines (the ruler adds the step choice and the labels).

#include "lib.qtx/source/widgets/audio_controls/time_ruler_painter.h"
#include "lib.qtx/source/dialogs/painting/painter_scopes.h"
#include "tests/support/offscreen_application.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace {

constexpr int kRulerBenchWidth = 1600;
constexpr int64_t kRulerBenchHour = int64_t(44100) * 3600;

// range(0): samples per pixel; 0 shows the whole hour.
TTimelineZoom RulerBenchZoom(int64_t samplesPerPixel)
{
    return TTimelineZoom::samplesPerPixel(samplesPerPixel > 0 ? double(samplesPerPixel)
                                                               : double(kRulerBenchHour) / kRulerBenchWidth);
}

TTimeFormat RulerBenchFormat()
{
    TTimeFormat format;
    format.kind = TTimeFormat::k_clock;
    format.flags = 961;
    format.metrics = TTimeFormatContext(44100.0);
    return format;
}

void BM_TimeRulerPaint(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_widgets");
    const TTimeFormat format = RulerBenchFormat();
    const TTimelineZoom zoom = RulerBenchZoom(state.range(0));
    TTimeRulerPainter ruler(&zoom, {0, 0, 0, Qt::black, Qt::black, &format}, Qt::white);
    QImage image(kRulerBenchWidth, 30, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const int64_t start = kRulerBenchHour / 2 - zoom.pixelsToSamples(kRulerBenchWidth / 2);
    const int64_t end = start + zoom.pixelsToSamples(kRulerBenchWidth);
    for (auto _ : state) {
        ruler.paint(&painter, std::max<int64_t>(0, start), end, image.rect());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TimeRulerPaint)->Arg(0)->Arg(44100)->Arg(1000)->Arg(10)->Arg(1);

void BM_TimeRulerTicksDrawLines(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_qtx_widgets");
    const TTimeFormat format = RulerBenchFormat();
    const TTimelineZoom zoom = RulerBenchZoom(state.range(0));
    TTimeRulerPainter ruler(&zoom, {0, 0, 0, Qt::black, Qt::black, &format}, Qt::white);
    QImage image(kRulerBenchWidth, 30, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const int64_t start = kRulerBenchHour / 2 - zoom.pixelsToSamples(kRulerBenchWidth / 2);
    const int64_t end = start + zoom.pixelsToSamples(kRulerBenchWidth);
    ruler.paint(&painter, std::max<int64_t>(0, start), end, image.rect());
    // The tick lines the ruler drew, from its scratch list.
    const QList<QPointF> lines = GetThreadDrawScratch().pointLists[1];
    painter.setPen(Qt::black);
    for (auto _ : state) {
        painter.fillRect(image.rect(), Qt::white);
        painter.drawLines(lines.constData(), int(lines.size() / 2));
        benchmark::ClobberMemory();
    }
    state.counters["ticks"] = double(lines.size() / 2);
}
BENCHMARK(BM_TimeRulerTicksDrawLines)->Arg(0)->Arg(44100)->Arg(1000)->Arg(10)->Arg(1);

} // namespace
