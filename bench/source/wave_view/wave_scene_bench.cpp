// One repaint of a 1920 x 700 display scene whose background is cached, as
// a playback tick or a cursor move makes it, against a 16 ms frame: the
// cached image is drawn and cursors, ruler and markers are painted over it.
// background_redraws must stay 0, or the cache is not doing its work.

#include "tests/support/offscreen_application.h"
#include "source/wave/wave.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_scene.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>

#include <memory>

namespace {

constexpr int kSceneBenchWidth = 1920;
constexpr int kSceneBenchHeight = 700;

void SceneBenchCachedRepaint(benchmark::State& state, int32_t channels)
{
    EnsureOffscreenApplication("bench_wave_view");
    TWaveMetaDocument type;
    TRetainPtr<TWave> wave = TWave::createEmpty(&type, TSamplePattern(kFormatInt16, channels, 44100));
    auto control = std::make_unique<TWaveControl>(nullptr, false);
    TWaveScene& scene = *control->scene();
    scene.resize(kSceneBenchWidth, kSceneBenchHeight);
    scene.setDocument(wave.get(), false, nullptr);
    scene.setVisibleRange(0, 10 * 44100 - 1, true);
    QImage target(scene.size(), QImage::Format_RGB32);
    scene.render(&target); // draws the background once
    const int64_t redraws = scene.backgroundRedrawCount();
    int64_t position = 0;
    for (auto _ : state) {
        position = (position + 441) % (10 * 44100);
        scene.setPlaybackPosition(position, false);
        scene.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["frame_budget_ms"] = 16.0;
    state.counters["background_redraws"] = double(scene.backgroundRedrawCount() - redraws);
    control.reset();
}

void BM_WaveSceneCachedRepaintStereo(benchmark::State& state)
{
    SceneBenchCachedRepaint(state, 2);
}
BENCHMARK(BM_WaveSceneCachedRepaintStereo)->Unit(benchmark::kMillisecond);

void BM_WaveSceneCachedRepaintEightChannels(benchmark::State& state)
{
    SceneBenchCachedRepaint(state, 8);
}
BENCHMARK(BM_WaveSceneCachedRepaintEightChannels)->Unit(benchmark::kMillisecond);

} // namespace
