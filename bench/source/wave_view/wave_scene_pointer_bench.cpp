// What a mouse move over a 1920 x 700 stereo display scene costs the
// pointer side, against a 16 ms frame: the hit test with its cursor choice
// among 100 markers in view (the zones and the cursor are recomputed on
// every move), and the query of the snap targets near the pointer that a
// drag makes on every move.

#include "tests/support/offscreen_application.h"
#include "audio_types/layout_registry.h"
#include "source/markers/marker_sequence.h"
#include "source/wave/wave.h"
#include "source/wave/wave_marker_insertion.h"
#include "source/wave/wave_meta_document.h"
#include "source/wave_view/wave_control.h"
#include "source/wave_view/wave_magnets.h"
#include "source/wave_view/wave_scene.h"
#include "source/wave_view/wave_scene_pointer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kScenePointerBenchWidth = 1920;
constexpr int kScenePointerBenchHeight = 700;
constexpr int kScenePointerBenchMarkers = 100;
constexpr int64_t kScenePointerBenchFrames = 10 * 44100;

void BM_WaveSceneHitTestPerMove(benchmark::State& state)
{
    EnsureOffscreenApplication("bench_wave_view");
    BuildLayoutRegistry();
    TWaveMetaDocument type;
    TRetainPtr<TWave> wave = TWave::createEmpty(&type, TSamplePattern(kFormatInt16, 2, 44100));
    auto control = std::make_unique<TWaveControl>(nullptr, false);
    TWaveScene& scene = *control->scene();
    scene.resize(kScenePointerBenchWidth, kScenePointerBenchHeight);
    scene.setDocument(wave.get(), false, nullptr);
    scene.setVisibleRange(0, kScenePointerBenchFrames - 1, true);
    scene.relayout();

    // Marker entries as the marker row leaves them, one every 19 columns.
    TMarkerStripHits hits;
    for (int i = 0; i < kScenePointerBenchMarkers; ++i) {
        const int64_t frame = scene.xToFrame(19 * i);
        if (TRetainPtr<TMarker> marker = AddMarkerToWave(*wave, frame, kMarkerGeneric, nullptr, QString(), QString()))
            hits.append({QRect(int(scene.frameToX(frame)), 2, 13, 13), marker->id()});
    }
    TWaveHitInputs inputs = scene.hitInputs();
    inputs.markerHits = &hits;
    inputs.hasSelection = true;
    inputs.selectionStartX = 600;
    inputs.selectionEndX = 1200;
    inputs.editChannels = 3;
    inputs.fileChannels = 3;

    const int height = scene.height();
    int x = 0;
    int y = 0;
    for (auto _ : state) {
        x = (x + 7) % kScenePointerBenchWidth;
        y = (y + 13) % height;
        const TWaveHitInfo hit = WaveHitTest(inputs, QPoint(x, y));
        benchmark::DoNotOptimize(hit.flags);
    }
    state.counters["frame_budget_ms"] = 16.0;
    control.reset();
}
BENCHMARK(BM_WaveSceneHitTestPerMove)->Unit(benchmark::kMicrosecond);

void BM_WaveSceneSnapQueryPerMove(benchmark::State& state)
{
    TWaveMagnetArray magnets;
    TWaveMagnetView view;
    view.lastVisible = kScenePointerBenchFrames - 1;
    view.zoom = TTimelineZoom::samplesPerPixel(double(kScenePointerBenchFrames) / kScenePointerBenchWidth);
    view.area = QRect(0, 20, kScenePointerBenchWidth, kScenePointerBenchHeight - 20);
    view.length = kScenePointerBenchFrames;
    view.cursor = 1000;
    view.selectionFirst = 20000;
    view.selectionLast = 40000;
    magnets.setView(view);
    magnets.refreshMagnets(TMagnetKinds(~0), false, nullptr);
    for (int i = 0; i < kScenePointerBenchMarkers; ++i) {
        const int x = 19 * i;
        magnets.addMagnet(EMagnetKind::Marker, int64_t(x) * kScenePointerBenchFrames / kScenePointerBenchWidth,
                          QRect(x, 20, 1, kScenePointerBenchHeight - 20), nullptr);
    }
    int x = 0;
    for (auto _ : state) {
        x = (x + 7) % kScenePointerBenchWidth;
        const auto match = magnets.findBest(TMagnetQuery{EMagnetKind::Drop, x}, nullptr, 0, TMagnetKinds(~0));
        benchmark::DoNotOptimize(match);
    }
    state.counters["frame_budget_ms"] = 16.0;
}
BENCHMARK(BM_WaveSceneSnapQueryPerMove)->Unit(benchmark::kMicrosecond);

} // namespace
