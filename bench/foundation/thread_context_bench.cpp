// CurrentThreadContext sits on hot paths (task scopes on every processing
// call of the engine, scratch buffers of meters): after a thread's first
// call it must cost about a thread-local read. Baseline: a plain
// thread_local pointer.
#include "foundation/threads/thread_context.h"

#include <benchmark/benchmark.h>

namespace {

thread_local int* plainThreadLocal = nullptr;

void BM_CurrentThreadContext(benchmark::State& state)
{
    CurrentThreadContext(); // the first call of a thread creates its context
    for (auto _ : state) {
        TThreadContext& context = CurrentThreadContext();
        benchmark::DoNotOptimize(&context);
    }
}
// Thread 0 of a run is the main thread, whose context is a fixed one; the
// other threads take the per-thread look-up.
BENCHMARK(BM_CurrentThreadContext)->Threads(1)->Threads(4);

void BM_IsMainThread(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(IsMainThread());
}
BENCHMARK(BM_IsMainThread);

void BM_ThreadLocalBaseline(benchmark::State& state)
{
    static int value = 0;
    plainThreadLocal = &value;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plainThreadLocal);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ThreadLocalBaseline)->Threads(1)->Threads(4);

} // namespace
