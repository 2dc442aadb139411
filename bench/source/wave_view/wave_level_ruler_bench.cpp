// One paint of the level ruler of a 16-channel file in a 1080-pixel-high
// control, against a 16 ms frame: the button column with the channel
// names and the mute, solo and fold buttons of every cluster, and the
// ticks of every lane computed afresh, as every repaint does them.

#include "tests/support/offscreen_application.h"
#include "audio_types/layout_registry.h"
#include "source/wave/wave.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_level_ruler.h"
#include "source/wave_view/wave_scene.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>

#include <memory>

namespace {

constexpr int kLevelRulerBenchWidth = 1920;
constexpr int kLevelRulerBenchHeight = 1080;
constexpr int32_t kLevelRulerBenchChannels = 16;

void LevelRulerBenchPaint(benchmark::State& state, double verticalZoom)
{
    EnsureOffscreenApplication("bench_wave_view");
    BuildLayoutRegistry(); // the speaker names and clusters of the lanes
    TWaveMetaDocument type;
    TRetainPtr<TWave> wave =
        TWave::createEmpty(&type, TSamplePattern(kFormatInt16, kLevelRulerBenchChannels, 44100));
    auto control = std::make_unique<TWaveControl>(nullptr, false);
    control->attach(nullptr, wave.get(), nullptr);
    control->resize(kLevelRulerBenchWidth, kLevelRulerBenchHeight);
    control->show();
    QApplication::processEvents();
    control->setVerticalZoom(verticalZoom);
    QApplication::processEvents();
    TWaveLevelRuler& ruler = *control->levelRuler();
    if (!ruler.hasButtonColumn() || ruler.height() < kLevelRulerBenchHeight / 2) {
        state.SkipWithError("the ruler is not laid out as a 16-channel ruler");
        return;
    }
    QImage target(ruler.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        ruler.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    int64_t ticks = 0;
    for (const auto& lane : ruler.paintedTicks())
        ticks += int64_t(lane.size());
    state.counters["frame_budget_ms"] = 16.0;
    state.counters["lanes"] = double(ruler.paintedTicks().size());
    state.counters["buttons"] = double(ruler.buttons().size());
    state.counters["ticks"] = double(ticks);
    control.reset();
}

void BM_WaveLevelRulerPaintSixteenChannels(benchmark::State& state)
{
    LevelRulerBenchPaint(state, 1.0);
}
BENCHMARK(BM_WaveLevelRulerPaintSixteenChannels)->Unit(benchmark::kMillisecond);

// Zoomed in, the dB ticks search their sub-steps for distinct values.
void BM_WaveLevelRulerPaintSixteenChannelsZoomed(benchmark::State& state)
{
    LevelRulerBenchPaint(state, 64.0);
}
BENCHMARK(BM_WaveLevelRulerPaintSixteenChannelsZoomed)->Unit(benchmark::kMillisecond);

} // namespace
