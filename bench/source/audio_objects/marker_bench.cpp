// The marker model at 10^4 and 10^5 markers: sorted insertion, the
// position searches the views and playback ask, and the rebuild of the
// range index over linked region pairs.

#include "source/markers/quick_markers.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<int64_t> Positions(int64_t count)
{
    std::mt19937_64 generator(42);
    std::vector<int64_t> positions(static_cast<size_t>(count), 0);
    for (int64_t& position : positions)
        position = int64_t(generator() % uint64_t(count * 1000));
    return positions;
}

void BM_MarkerInsertSorted(benchmark::State& state)
{
    const std::vector<int64_t> positions = Positions(state.range(0));
    for (auto _ : state) {
        TMarkerSequence sequence;
        sequence.sort();
        for (const int64_t position : positions)
            sequence.insertMarker(new TMarker({}, {}, position, kMarkerGeneric, 0, 0));
        benchmark::DoNotOptimize(sequence.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MarkerInsertSorted)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MarkerSearch(benchmark::State& state)
{
    const std::vector<int64_t> positions = Positions(state.range(0));
    TMarkerSequence sequence;
    sequence.sort();
    int32_t type = 0;
    for (const int64_t position : positions)
        sequence.insertMarker(new TMarker({}, {}, position, (type++) % kMarkerTypeCount, 0, 0));
    const uint32_t regions = MarkerTypeBit(kMarkerRegionStart) | MarkerTypeBit(kMarkerRegionEnd);
    size_t i = 0;
    for (auto _ : state) {
        const int64_t at = positions[i++ % positions.size()] + 1;
        benchmark::DoNotOptimize(sequence.lastAtOrBefore(at, regions, uint32_t(-1)).index);
        benchmark::DoNotOptimize(sequence.nearest(at, uint32_t(-1), uint32_t(-1)).index);
        benchmark::DoNotOptimize(sequence.findAtPosition(at - 1).index);
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_MarkerSearch)->Arg(10000)->Arg(100000);

void BM_RangeIndexRebuild(benchmark::State& state)
{
    // Linked region pairs, half of them nested in a larger one.
    TMarkerSequence sequence;
    sequence.sort();
    const int64_t pairs = state.range(0) / 2;
    for (int64_t p = 0; p < pairs; ++p) {
        const int64_t start = p * 1000;
        const int64_t length = (p % 2) ? 500 : 3000;
        const TRetainPtr<TMarker> first =
            sequence.insertMarker(new TMarker({}, {}, start, kMarkerRegionStart, 0, 0));
        const TRetainPtr<TMarker> last =
            sequence.insertMarker(new TMarker({}, {}, start + length, kMarkerRegionEnd, 0, 0));
        first->setRightLinkId(last->id());
        last->setLeftLinkId(first->id());
    }
    TQuickMarkers quick;
    UpdateQuickMarkers(quick, sequence);
    for (auto _ : state) {
        quick.rebuild();
        benchmark::DoNotOptimize(quick.regions().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RangeIndexRebuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RangeIndexLookup(benchmark::State& state)
{
    TMarkerSequence sequence;
    sequence.sort();
    const int64_t pairs = state.range(0) / 2;
    for (int64_t p = 0; p < pairs; ++p) {
        const TRetainPtr<TMarker> first =
            sequence.insertMarker(new TMarker({}, {}, p * 1000, kMarkerRegionStart, 0, 0));
        const TRetainPtr<TMarker> last =
            sequence.insertMarker(new TMarker({}, {}, p * 1000 + 700, kMarkerRegionEnd, 0, 0));
        first->setRightLinkId(last->id());
        last->setLeftLinkId(first->id());
    }
    TQuickMarkers quick;
    UpdateQuickMarkers(quick, sequence);
    quick.rebuild();
    int64_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(quick.regionAt(at, TQuickMarkers::ERangeMode::Containing));
        at = (at + 7919) % (pairs * 1000);
    }
}
BENCHMARK(BM_RangeIndexLookup)->Arg(10000)->Arg(100000);

} // namespace
