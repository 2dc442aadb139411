// Taking a file buffer from the pool and releasing it again happens for
// every block of file reading, so it must cost about a lock and a pointer
// move, far below a fresh allocation of the same size. Baselines: malloc and
// free of the same size, and an aligned allocation that is touched once (as
// a new buffer is when it is filled).
#include "foundation/file_buffers/file_buffer_pool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_PoolTakeAndRelease(benchmark::State& state)
{
    TFileBufferPool& pool = GlobalFileBufferPool();
    const auto size = int32_t(state.range(0));
    {
        TRetainPtr<TSharedBuffer> first; // the class gets its buffer before the loop
        pool.reserveBuffer(first, size, true);
    }
    for (auto _ : state) {
        TRetainPtr<TSharedBuffer> buffer;
        pool.reserveBuffer(buffer, size, true);
        benchmark::DoNotOptimize(buffer->data);
    }
}
BENCHMARK(BM_PoolTakeAndRelease)->Arg(32768)->Arg(65536)->Arg(1048576)->Arg(4194304);
BENCHMARK(BM_PoolTakeAndRelease)->Arg(65536)->Threads(4);

void BM_MallocAndFree(benchmark::State& state)
{
    const auto size = size_t(state.range(0));
    for (auto _ : state) {
        void* block = std::malloc(size);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
BENCHMARK(BM_MallocAndFree)->Arg(32768)->Arg(65536)->Arg(1048576)->Arg(4194304);

void BM_AlignedAllocationTouched(benchmark::State& state)
{
    const auto size = size_t(state.range(0));
    for (auto _ : state) {
        auto* block = static_cast<char*>(std::aligned_alloc(64, size));
        for (size_t i = 0; i < size; i += 4096)
            block[i] = 1; // a new buffer's pages are touched when it is filled
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
BENCHMARK(BM_AlignedAllocationTouched)->Arg(65536)->Arg(1048576)->Arg(4194304);

} // namespace
