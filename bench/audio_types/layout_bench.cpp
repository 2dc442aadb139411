// Layout registry look-ups and spontaneous pipeline look-ups, each beside
// the standard container doing the same look-up.

#include "audio_types/channel_layout.h"
#include "audio_types/layout_registry.h"
#include "audio_types/spontaneous_pipeline.h"

#include <benchmark/benchmark.h>

#include <map>
#include <unordered_map>
#include <vector>

namespace {

const QList<int32_t>& Codes()
{
    static const QList<int32_t> codes = [] {
        BuildLayoutRegistry();
        return AllLayoutCodes();
    }();
    return codes;
}

void BM_LayoutChannelCount(benchmark::State& state)
{
    const QList<int32_t>& codes = Codes();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LayoutChannelCount(codes[i]));
        i = (i + 1) % codes.size();
    }
}
BENCHMARK(BM_LayoutChannelCount);

void BM_LayoutChannelCountHashBaseline(benchmark::State& state)
{
    const QList<int32_t>& codes = Codes();
    std::unordered_map<int32_t, int32_t> counts;
    for (int32_t code : codes)
        counts[code] = LayoutChannelCount(code);
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(counts.find(codes[i])->second);
        i = (i + 1) % codes.size();
    }
}
BENCHMARK(BM_LayoutChannelCountHashBaseline);

void BM_LayoutFromSpeakerMap(benchmark::State& state)
{
    std::vector<TSpeakerMap::Ptr> maps;
    for (int32_t code : Codes())
        maps.push_back(GetSpeakerMap(code));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LayoutFromSpeakerMap(*maps[i]));
        i = (i + 1) % maps.size();
    }
}
BENCHMARK(BM_LayoutFromSpeakerMap);

void BM_ChannelLayoutFromCount(benchmark::State& state)
{
    Codes();
    int32_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TChannelLayout(count));
        count = (count + 1) % 9;
    }
}
BENCHMARK(BM_ChannelLayoutFromCount);

// Owners spread like addresses.
std::vector<int64_t> Owners(int count)
{
    std::vector<int64_t> owners;
    for (int i = 0; i < count; ++i)
        owners.push_back(0x7f0000001000 + int64_t((i * 7919) % 997) * 64);
    return owners;
}

void BM_PipelineFindOwner(benchmark::State& state)
{
    const std::vector<int64_t> owners = Owners(int(state.range(0)));
    TSpontaneousPipelineList list;
    for (int64_t owner : owners)
        list.insertOrReplace(TSpontaneousPipeline(owner, 1024, nullptr));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.findOwner(owners[i]));
        i = (i + 1) % owners.size();
    }
}
BENCHMARK(BM_PipelineFindOwner)->Arg(4)->Arg(16)->Arg(64);

void BM_PipelineFindOwnerMapBaseline(benchmark::State& state)
{
    const std::vector<int64_t> owners = Owners(int(state.range(0)));
    std::map<int64_t, int32_t> map;
    for (int64_t owner : owners)
        map[owner] = 0;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(owners[i]));
        i = (i + 1) % owners.size();
    }
}
BENCHMARK(BM_PipelineFindOwnerMapBaseline)->Arg(4)->Arg(16)->Arg(64);

} // namespace
