// One full redraw of a 1920 x 700 scene by DrawWaveform, stereo and eight
// channels, in peak, line and sample mode, against a 16 ms frame. The
// peak columns come from memory, so this is the painting alone.

#include "tests/support/offscreen_application.h"
#include "source/audio_files/peaks/peak_code.h"
#include "source/wave_view/wave_display_style.h"
#include "source/wave_view/wave_magnets.h"
#include "source/wave_view/wave_painter.h"

#include "audio_types/envelope/envelope.h"
#include "audio_types/envelope/envelope_render_cache.h"

#include "lib.qtx/source/widgets/audio_controls/time_ruler_painter.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kPainterBenchWidth = 1920;
constexpr int kPainterBenchHeight = 700;

class TPainterBenchSource : public IWaveformPaintSource
{
public:
    explicit TPainterBenchSource(int32_t channels)
    {
        // A decaying tone with RMS, one column per device pixel and some spare.
        columns.resize(size_t(channels));
        for (int32_t c = 0; c < channels; ++c) {
            for (int i = 0; i < 2 * kPainterBenchWidth + 64; ++i) {
                const float level = 0.9f * std::abs(std::sin(i * 0.013f + c)) * (1.0f - i / 8000.0f);
                columns[size_t(c)].push_back(TPeak{FloatToPeakCode(level * 2048.0f),
                                                   FloatToPeakCode(-level * 1900.0f),
                                                   FloatToPeakCode(level * 0.6f * 2048.0f), 0, 0});
            }
        }
    }
    int64_t length() const override { return int64_t(1) << 32; }
    int32_t channelCount() const override { return int32_t(columns.size()); }
    int32_t readPeaks(bool, int32_t, const TTimelineZoom&, int64_t, int64_t, std::array<const TPeak*, 64>& out,
                      int32_t& count) override
    {
        for (size_t c = 0; c < columns.size(); ++c)
            out[c] = columns[c].data();
        count = int32_t(columns[0].size());
        return 0;
    }

    std::vector<std::vector<TPeak>> columns;
};

void PainterBenchRedraw(benchmark::State& state, int32_t channels, double samplesPerPixel)
{
    EnsureOffscreenApplication("bench_wave_view");
    TPainterBenchSource source(channels);
    TWaveZoning zoning;
    zoning.right = kPainterBenchWidth;
    zoning.bottom = kPainterBenchHeight;
    zoning.computeLanes(TWaveZoning::makeFlags(channels), 4);
    const TWaveDisplayStyle style;
    QImage image(kPainterBenchWidth, kPainterBenchHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        TWaveformDrawRequest request;
        request.painter = &painter;
        request.image = &image;
        request.clip = image.rect();
        request.zoning = &zoning;
        request.zoom = TTimelineZoom::samplesPerPixel(samplesPerPixel);
        request.source = &source;
        request.first = 1000;
        request.last = 1000 + int64_t(kPainterBenchWidth * samplesPerPixel);
        request.channelMask = (uint64_t(1) << channels) - 1;
        request.selectionFirstX = 600;
        request.selectionLastX = 900;
        request.selectedLanes = 1;
        request.style = &style;
        request.rms = 1.0f;
        DrawWaveform(request);
    }
    state.counters["frame_budget_ms"] = 16.0;
}

void BM_WavePainterPeakStereo(benchmark::State& state)
{
    PainterBenchRedraw(state, 2, 256.0);
}
BENCHMARK(BM_WavePainterPeakStereo)->Unit(benchmark::kMillisecond);

void BM_WavePainterPeakEightChannels(benchmark::State& state)
{
    PainterBenchRedraw(state, 8, 256.0);
}
BENCHMARK(BM_WavePainterPeakEightChannels)->Unit(benchmark::kMillisecond);

void BM_WavePainterLineStereo(benchmark::State& state)
{
    PainterBenchRedraw(state, 2, 4.0);
}
BENCHMARK(BM_WavePainterLineStereo)->Unit(benchmark::kMillisecond);

void BM_WavePainterLineEightChannels(benchmark::State& state)
{
    PainterBenchRedraw(state, 8, 4.0);
}
BENCHMARK(BM_WavePainterLineEightChannels)->Unit(benchmark::kMillisecond);

void BM_WavePainterSampleStereo(benchmark::State& state)
{
    PainterBenchRedraw(state, 2, 1.0 / 16.0);
}
BENCHMARK(BM_WavePainterSampleStereo)->Unit(benchmark::kMillisecond);

void BM_WavePainterSampleEightChannels(benchmark::State& state)
{
    PainterBenchRedraw(state, 8, 1.0 / 16.0);
}
BENCHMARK(BM_WavePainterSampleEightChannels)->Unit(benchmark::kMillisecond);

// The overlays over a stereo peak-mode redraw: ruler band with grid, 200
// transients registered as magnets, two envelopes of 400 points, their
// point lists kept (a repaint) or built anew (a zoom or an edit).
void PainterBenchOverlays(benchmark::State& state, bool rebuildEnvelopes)
{
    EnsureOffscreenApplication("bench_wave_view");
    constexpr double kSamplesPerPixel = 256.0;
    TPainterBenchSource source(2);
    TWaveZoning zoning;
    zoning.right = kPainterBenchWidth;
    zoning.top = 30;
    zoning.bottom = kPainterBenchHeight;
    zoning.rulerBandHeight = 30;
    zoning.firstRulerLineHeight = 14;
    zoning.computeLanes(TWaveZoning::makeFlags(2), 4);
    const TWaveDisplayStyle style;
    const TTimelineZoom zoom = TTimelineZoom::samplesPerPixel(kSamplesPerPixel);
    TTimeFormat format;
    TTimeRulerPainter ruler(&zoom, {0, 0, 0, QColor(), QColor(), &format}, Qt::white);
    const int64_t span = int64_t(kPainterBenchWidth * kSamplesPerPixel);
    std::vector<int64_t> transients;
    for (int64_t i = 0; i < 200; ++i)
        transients.push_back(1000 + i * span / 200);
    std::vector<std::unique_ptr<TEnvelope>> envelopes;
    TWaveformEnvelopeSet set;
    TWaveEnvelopePointCache cache;
    TEnvelopeRenderCache store;
    for (int8_t channel = 1; channel <= 2; ++channel) {
        envelopes.push_back(std::make_unique<TEnvelope>());
        TEnvelope& envelope = *envelopes.back();
        envelope.typeKey.code = kVolume;
        envelope.typeKey.channel = channel;
        for (int i = 0; i < 400; ++i)
            envelope.points.append({double(i) * span / 399.0, 0.5f + 0.4f * std::sin(i * 0.1f), kSustainInnerFlags});
        set.envelopes.push_back(&envelope);
    }
    set.cache = &cache;
    set.store = &store;
    TWaveMagnetArray magnets;
    QList<int> grid;
    QImage image(kPainterBenchWidth, kPainterBenchHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        if (rebuildEnvelopes)
            cache.markForRebuild();
        magnets.refreshMagnets(EMagnetKind::TimeRulerMark, false, nullptr);
        QPainter painter(&image);
        TWaveformDrawRequest request;
        request.painter = &painter;
        request.image = &image;
        request.clip = image.rect();
        request.zoning = &zoning;
        request.zoom = zoom;
        request.source = &source;
        request.first = 1000;
        request.last = 1000 + span;
        request.channelMask = 3;
        request.style = &style;
        request.ruler.painter = &ruler;
        request.markColours.grid = QColor(180, 0, 180, 100);
        request.markColours.transientMark = Qt::red;
        request.gridPositions = &grid;
        request.endOfFileLine = true;
        request.showTransients = true;
        request.transients.transients = &transients;
        request.magnets = &magnets;
        request.envelopes = &set;
        DrawWaveform(request);
    }
    state.counters["frame_budget_ms"] = 16.0;
}

void BM_WavePainterOverlaysCachedEnvelopes(benchmark::State& state)
{
    PainterBenchOverlays(state, false);
}
BENCHMARK(BM_WavePainterOverlaysCachedEnvelopes)->Unit(benchmark::kMillisecond);

void BM_WavePainterOverlaysRebuiltEnvelopes(benchmark::State& state)
{
    PainterBenchOverlays(state, true);
}
BENCHMARK(BM_WavePainterOverlaysRebuiltEnvelopes)->Unit(benchmark::kMillisecond);

} // namespace
