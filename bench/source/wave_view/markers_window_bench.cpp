// The markers window with 10,000 markers: a full rebuild (filter walk and
// sort by time) and a re-sort by name, each against a 16 ms frame.

#include "tests/support/offscreen_application.h"
#include "foundation/files/memory_file.h"
#include "source/markers/marker.h"
#include "source/wave/wave.h"
#include "source/wave/wave_transaction_kinds.h"
#include "source/wave/wave_version_manager.h"
#include "source/wave_view/markers_window.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kMarkersWindowBenchCount = 10000;

struct TMarkersWindowBenchSetup
{
    TMarkersWindowBenchSetup()
    {
        EnsureOffscreenApplication("bench_wave_view");
        wave = TWave::createFromMemory(nullptr, std::make_unique<TMemoryFile>(4 * 48000 * 60),
                                       TSamplePattern(kFormatInt16, 2, 48000), BUntitledCopy(false));
        {
            TScopedWaveTransaction transaction(*wave, WaveKinds::kMarkersAdded);
            TMarkerSequence& markers = wave->writableMarkers();
            // Positions and names out of order, so that both sorts work.
            for (int i = 0; i < kMarkersWindowBenchCount; ++i) {
                const int64_t position = (int64_t(i) * 7919) % (48000 * 60);
                markers.insertMarker(new TMarker(QStringLiteral("Marker %1").arg((i * 104729) % 100000), {}, position,
                                                 i % 17, 0, 0));
            }
        }
        control = std::make_unique<TWaveMarkerControl>();
        control->activatedDocument(nullptr, wave.get());
    }

    TRetainPtr<TWave> wave;
    std::unique_ptr<TWaveMarkerControl> control;
};

TMarkersWindowBenchSetup& MarkersWindowBench()
{
    static TMarkersWindowBenchSetup setup;
    return setup;
}

void BM_MarkersWindowRebuildByTime(benchmark::State& state)
{
    TWaveMarkerListModel& model = *MarkersWindowBench().control->model();
    for (auto _ : state) {
        model.rebuild(TWaveMarkerListModel::k_colTime, 0);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_MarkersWindowRebuildByTime)->Unit(benchmark::kMillisecond);

void BM_MarkersWindowSortByName(benchmark::State& state)
{
    TWaveMarkerListModel& model = *MarkersWindowBench().control->model();
    int order = 0;
    for (auto _ : state) {
        model.sort(TWaveMarkerListModel::k_colName, Qt::SortOrder(order));
        order = 1 - order;
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_MarkersWindowSortByName)->Unit(benchmark::kMillisecond);

} // namespace
