// One marker strip paint over 100,000 markers, against a 16 ms frame: all
// of them squeezed into a 1920-pixel strip (every icon and label drawn) and
// a view zoomed in on a hundredth of them (the search skips the rest);
// the first once more without names, to show what the labels cost;
// beside them the plain cost of drawing as many 13 x 13 pixmaps.

#include "tests/support/offscreen_application.h"
#include "lib.qtx/source/style/icons/marker_pixmaps.h"
#include "lib.qtx/source/widgets/audio_controls/time_ruler_format.h"
#include "source/audio_objects/views/marker_strip.h"
#include "source/markers/marker_sequence.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace {

constexpr int kStripBenchMarkers = 100000;
constexpr int kStripBenchWidth = 1920;
constexpr int64_t kStripBenchSpacing = 480; // frames between markers

TRetainPtr<TMarkerSequence> MakeStripBenchMarkers(bool named)
{
    TRetainPtr<TMarkerSequence> sequence(new TMarkerSequence(kStripBenchMarkers));
    static const int32_t types[] = {kMarkerGeneric, kMarkerLoopStart, kMarkerLoopEnd, kMarkerRegionStart,
                                    kMarkerRegionEnd};
    for (int i = 0; i < kStripBenchMarkers; ++i)
        sequence->append(TRetainPtr<TMarker>(new TMarker(named ? QStringLiteral("Marker %1").arg(i) : QString(), {},
                                                         i * kStripBenchSpacing, types[i % 5], 0, 0)));
    sequence->sort();
    return sequence;
}

const TMarkerSequence& StripBenchMarkers(bool named)
{
    static const TRetainPtr<TMarkerSequence> withNames = MakeStripBenchMarkers(true);
    static const TRetainPtr<TMarkerSequence> withoutNames = MakeStripBenchMarkers(false);
    return named ? *withNames : *withoutNames;
}

void StripBenchPaint(benchmark::State& state, double visibleFraction, bool named)
{
    EnsureOffscreenApplication("bench_audio_object_views");
    const TMarkerSequence& markers = StripBenchMarkers(named);
    const double visibleFrames = double(kStripBenchMarkers) * kStripBenchSpacing * visibleFraction;
    const TTimelineZoom zoom = TTimelineZoom::samplesPerPixel(visibleFrames / kStripBenchWidth);
    const int64_t firstVisible = int64_t(double(kStripBenchMarkers) * kStripBenchSpacing * (1.0 - visibleFraction) / 2);
    QImage image(kStripBenchWidth, 60, QImage::Format_ARGB32_Premultiplied);
    TMarkerStripHits hits;
    TMarkerStripOptions options;
    options.hits = &hits;
    options.guideLineLength = 20;
    options.guideLineColor = Qt::gray;
    options.labelColor = Qt::black;
    const std::vector<TMarkerId> selected;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintMarkerStrip(painter, QRect(0, 0, kStripBenchWidth, 20), zoom, firstVisible, markers, selected, options);
    }
    state.counters["icons"] = double(hits.size());
    state.counters["frame_budget_ms"] = 16.0;
}

void BM_MarkerStripPaintAllInView(benchmark::State& state)
{
    StripBenchPaint(state, 1.0, true);
}
BENCHMARK(BM_MarkerStripPaintAllInView)->Unit(benchmark::kMillisecond);

// The same without names: what the icons and guide lines cost.
void BM_MarkerStripPaintAllInViewUnnamed(benchmark::State& state)
{
    StripBenchPaint(state, 1.0, false);
}
BENCHMARK(BM_MarkerStripPaintAllInViewUnnamed)->Unit(benchmark::kMillisecond);

void BM_MarkerStripPaintZoomedIn(benchmark::State& state)
{
    StripBenchPaint(state, 0.01, true);
}
BENCHMARK(BM_MarkerStripPaintZoomedIn)->Unit(benchmark::kMillisecond);

void BM_MarkerStripBaselineDrawPixmaps(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_audio_object_views");
    const QPixmap pixmap = MarkerPixmap(kMarkerGeneric, false);
    QImage image(kStripBenchWidth, 60, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int i = 0; i < kStripBenchMarkers; ++i)
            painter.drawPixmap(i % (kStripBenchWidth - 13), 7, pixmap);
    }
}
BENCHMARK(BM_MarkerStripBaselineDrawPixmaps)->Unit(benchmark::kMillisecond);

} // namespace
