// Node allocation of a map through the monotonic allocator against the
// plain heap and the standard library's own monotonic resource.

#include "foundation/memory/monotonic_memory_allocator.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory_resource>

namespace {

void BM_MapOnHeap(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        std::map<int, int> map;
        for (int i = 0; i < count; ++i)
            map.emplace(i, i);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_MapOnStdMonotonic(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        std::pmr::monotonic_buffer_resource resource(std::size_t(96) * std::size_t(count) / 21);
        std::pmr::map<int, int> map(&resource);
        for (int i = 0; i < count; ++i)
            map.emplace(i, i);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_MapOnMonotonicAllocator(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        TMonotonicMemoryAllocator allocator(uint64_t(96) * uint64_t(count) / 21, TChunkArena::GrowFibonacci);
        std::pmr::map<int, int> map(&allocator);
        for (int i = 0; i < count; ++i)
            map.emplace(i, i);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_MapOnHeap)->Arg(100)->Arg(10000);
BENCHMARK(BM_MapOnStdMonotonic)->Arg(100)->Arg(10000);
BENCHMARK(BM_MapOnMonotonicAllocator)->Arg(100)->Arg(10000);

} // namespace
