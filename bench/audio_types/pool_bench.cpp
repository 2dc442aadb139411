// Pooled values and blocks against the allocator doing the same work.

#include "audio_types/audio_buffer_pool.h"
#include "audio_types/raw_buffer.h"
#include "audio_types/sample_buffer.h"
#include "audio_types/value_pool.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t kFrames = 2048;

using TArray = TRawBuffer<double, 64>;

LockFree::TValuePool<TArray>& ArrayPool()
{
    static LockFree::TValuePool<TArray>* pool = [] {
        auto* made = new LockFree::TValuePool<TArray>("bench-rawBuffer");
        made->setCreator([](MpMcObjectPool::EObjectCreationContext) { return TArray(kFrames, false); });
        made->createSpareStacks();
        for (int i = 0; i < 400; ++i)
            made->pushStock(TArray(kFrames, false));
        return made;
    }();
    return *pool;
}

TAudioBufferPool& BlockPool()
{
    static TAudioBufferPool* pool = [] {
        auto* made = new TAudioBufferPool("bench", kFrames);
        made->prefill(400);
        return made;
    }();
    return *pool;
}

void BM_ValuePoolTakeGiveBack(benchmark::State& state)
{
    LockFree::TValuePool<TArray>& pool = ArrayPool();
    LockFree::TValuePool<TArray>::TStack& stack = pool.currentThreadStack();
    TArray array;
    for (auto _ : state) {
        pool.takeOne(array, stack);
        benchmark::DoNotOptimize(array.data());
        pool.giveBack(array, stack);
    }
}
BENCHMARK(BM_ValuePoolTakeGiveBack)->Threads(1)->Threads(2)->Threads(4);

void BM_NewDeleteArray(benchmark::State& state)
{
    for (auto _ : state) {
        auto array = std::make_unique<TArray>(kFrames, false);
        benchmark::DoNotOptimize(array->data());
    }
}
BENCHMARK(BM_NewDeleteArray)->Threads(1)->Threads(2)->Threads(4);

void BM_AudioBufferTakeRelease(benchmark::State& state)
{
    TAudioBufferPool& pool = BlockPool();
    pool.prepareCurrentThread();
    const auto channels = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        TRetainPtr<TAudioBufferRecord> block = pool.takeBuffer(channels);
        benchmark::DoNotOptimize(block->buffer.channel(0));
    }
}
BENCHMARK(BM_AudioBufferTakeRelease)->Arg(2)->Arg(6)->Threads(1)->Threads(2)->Threads(4);

void BM_NewDeleteSampleBuffer(benchmark::State& state)
{
    const auto channels = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        auto buffer = std::make_unique<TSampleBuffer<double>>(channels, kFrames);
        benchmark::DoNotOptimize(buffer->channel(0));
    }
}
BENCHMARK(BM_NewDeleteSampleBuffer)->Arg(2)->Arg(6)->Threads(1)->Threads(2)->Threads(4);

} // namespace
