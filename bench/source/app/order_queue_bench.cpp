// The application's order queue against the plain baseline it replaces: a
// deque under a mutex. One push and one pop per iteration, alone and with
// several producer threads feeding one consumer.

#include "source/app/order_queue.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <mutex>

namespace {

struct TReleaseOrder
{
    std::shared_ptr<int> object;
};

void OrderQueuePushPop(benchmark::State& state)
{
    OrderQueue queue(50);
    const auto object = std::make_shared<int>(1);
    TAny out;
    for (auto _ : state) {
        TAny order(TReleaseOrder{object});
        queue.tryPush(order);
        queue.tryPop(out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(OrderQueuePushPop);

void MutexDequePushPop(benchmark::State& state)
{
    std::mutex mutex;
    std::deque<TAny> queue;
    const auto object = std::make_shared<int>(1);
    TAny out;
    for (auto _ : state) {
        {
            const std::lock_guard lock(mutex);
            queue.emplace_back(TReleaseOrder{object});
        }
        {
            const std::lock_guard lock(mutex);
            out = std::move(queue.front());
            queue.pop_front();
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(MutexDequePushPop);

// Every thread pushes and then pops one order: many producers and consumers
// on one queue, as when several streaming threads meet the main thread.
OrderQueue gShared(50);
std::mutex gSharedMutex;
std::deque<TAny> gSharedDeque;

void OrderQueueContended(benchmark::State& state)
{
    TAny out;
    for (auto _ : state) {
        TAny order(state.thread_index());
        while (!gShared.tryPush(order)) {
        }
        while (!gShared.tryPop(out)) {
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(OrderQueueContended)->Threads(1)->Threads(2)->Threads(4);

void MutexDequeContended(benchmark::State& state)
{
    TAny out;
    for (auto _ : state) {
        {
            const std::lock_guard lock(gSharedMutex);
            gSharedDeque.emplace_back(state.thread_index());
        }
        {
            const std::lock_guard lock(gSharedMutex);
            out = std::move(gSharedDeque.front());
            gSharedDeque.pop_front();
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(MutexDequeContended)->Threads(1)->Threads(2)->Threads(4);

} // namespace
