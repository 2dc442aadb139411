// Log channels take entries from real-time threads: the cost of one add,
// alone and while a consumer drains the channel entry by entry (every add
// then races the consumer for the channel's mutex, and some entries take
// the overflow path). Baselines: a push into a plain ring, and the same
// push under an uncontended mutex.
#include "foundation/logging/log_channel.h"

#include <QtCore/QLoggingCategory>

#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

Q_LOGGING_CATEGORY(BenchChannelCategory, "Bench.LogChannel", QtInfoMsg)

constexpr int32_t kCapacity = 100; // as the program's channels

using TDoubleChannel = TLogChannel<TLogEntry<double>>;

void BM_RingPush(benchmark::State& state)
{
    TRingBuffer<TLogEntry<double>> ring(kCapacity);
    int64_t i = 0;
    for (auto _ : state) {
        ring.push(TLogEntry<double>(i, double(i)));
        ++i;
    }
    benchmark::DoNotOptimize(ring.size());
}
BENCHMARK(BM_RingPush);

void BM_RingPushUnderMutex(benchmark::State& state)
{
    TRingBuffer<TLogEntry<double>> ring(kCapacity);
    std::mutex mutex;
    int64_t i = 0;
    for (auto _ : state) {
        std::lock_guard lock(mutex);
        ring.push(TLogEntry<double>(i, double(i)));
        ++i;
    }
    benchmark::DoNotOptimize(ring.size());
}
BENCHMARK(BM_RingPushUnderMutex);

// Nobody drains: the ring fills, then entries overwrite the overflow ring.
void BM_LogChannelAddNoConsumer(benchmark::State& state)
{
    TDoubleChannel channel(BenchChannelCategory(), "bench", kCapacity);
    int64_t i = 0;
    for (auto _ : state) {
        channel.add(TLogEntry<double>(i, double(i)));
        ++i;
    }
}
BENCHMARK(BM_LogChannelAddNoConsumer);

void BM_LogChannelAddDrained(benchmark::State& state)
{
    const TRetainPtr<TDoubleChannel> channel(new TDoubleChannel(BenchChannelCategory(), "bench", kCapacity));
    std::atomic<bool> stop{false};
    std::atomic<int64_t> taken{0};
    std::thread consumer([&] {
        TAny value;
        int64_t time = 0;
        uint32_t tag = 0;
        int64_t count = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            while (channel->takeValue(value, time, tag))
                ++count;
        }
        taken = count;
    });
    int64_t i = 0;
    for (auto _ : state) {
        channel->add(TLogEntry<double>(i, double(i)));
        ++i;
    }
    stop = true;
    consumer.join();
    // The share of entries that reached the consumer rather than being
    // overwritten in the overflow ring.
    state.counters["taken"] = i > 0 ? double(taken.load()) / double(i) : 0.0;
}
BENCHMARK(BM_LogChannelAddDrained)->UseRealTime();

} // namespace
