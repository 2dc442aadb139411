// The undo history's marker snapshots at 10^4 and 10^5 markers: the time of
// deriving the next snapshot after one marker was renamed, and the bytes of
// trie nodes and buckets that the new snapshot does not share with the
// previous one (the history's cost per marker edit).

#include "source/markers/marker_snapshot.h"

#include <benchmark/benchmark.h>

#include <unordered_set>

namespace {

TRetainPtr<TMarkerSequence> SnapshotBenchList(int64_t count)
{
    TRetainPtr<TMarkerSequence> list(new TMarkerSequence(count));
    for (int64_t i = 0; i < count; ++i)
        list->append(TRetainPtr<TMarker>(new TMarker(QStringLiteral("m"), {}, i * 100, kMarkerGeneric, 0, 0)));
    list->sort();
    return list;
}

void SnapshotBenchCollect(const TMarkerSnapshotNode* node, std::unordered_set<const void*>& seen)
{
    if (!node || !seen.insert(node).second)
        return;
    for (int digit = 0; digit < 32; ++digit) {
        if (!(node->childMask & (uint64_t(1) << digit)))
            continue;
        if (node->height == 0)
            seen.insert(node->children[digit]);
        else
            SnapshotBenchCollect(static_cast<const TMarkerSnapshotNode*>(node->children[digit]), seen);
    }
}

// Bytes of the nodes and buckets of after that before does not hold.
int64_t SnapshotBenchNewBytes(const TMarkerSnapshot& before, const TMarkerSnapshot& after)
{
    std::unordered_set<const void*> shared;
    SnapshotBenchCollect(before.root(), shared);
    int64_t bytes = 0;
    std::unordered_set<const void*> visited;
    auto walk = [&](auto&& self, const TMarkerSnapshotNode* node) -> void {
        if (!node || !visited.insert(node).second)
            return;
        if (!shared.contains(node))
            bytes += int64_t(sizeof(TMarkerSnapshotNode));
        for (int digit = 0; digit < 32; ++digit) {
            if (!(node->childMask & (uint64_t(1) << digit)))
                continue;
            if (node->height == 0) {
                const auto* bucket = static_cast<const TMarkerSnapshotBucket*>(node->children[digit]);
                if (!shared.contains(bucket))
                    bytes += int64_t(sizeof(TMarkerSnapshotBucket) + sizeof(TMarkerSnapshotEntry) * size_t(bucket->count));
            } else {
                self(self, static_cast<const TMarkerSnapshotNode*>(node->children[digit]));
            }
        }
    };
    walk(walk, after.root());
    return bytes;
}

void BM_MarkerSnapshotAfterOneRename(benchmark::State& state)
{
    TRetainPtr<TMarkerSequence> list = SnapshotBenchList(state.range(0));
    TMarkerSnapshot previous = TMarkerSnapshot::updatedFrom(TMarkerSnapshot(), *list);
    int64_t index = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list->writableMarkerAt(index).setName(QStringLiteral("renamed %1").arg(index));
        index = (index + 7919) % state.range(0);
        state.ResumeTiming();
        TMarkerSnapshot next = TMarkerSnapshot::updatedFrom(previous, *list);
        state.PauseTiming();
        bytes += SnapshotBenchNewBytes(previous, next);
        previous = next;
        state.ResumeTiming();
    }
    state.counters["history_bytes_per_edit"] = double(bytes) / double(state.iterations());
}
BENCHMARK(BM_MarkerSnapshotAfterOneRename)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The plain alternative: a full copy of the list per history entry.
void BM_MarkerListCopyPerEntry(benchmark::State& state)
{
    const TRetainPtr<TMarkerSequence> list = SnapshotBenchList(state.range(0));
    for (auto _ : state) {
        TMarkerSequence copy(list->count());
        for (const TRetainPtr<TMarker>& marker : list->markers())
            copy.append(CloneMarker(*marker));
        benchmark::DoNotOptimize(copy.count());
    }
    state.counters["history_bytes_per_edit"] =
        double(state.range(0)) * double(sizeof(TMarker) + sizeof(void*));
}
BENCHMARK(BM_MarkerListCopyPerEntry)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
