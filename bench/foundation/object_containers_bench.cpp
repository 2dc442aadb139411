// Intrusive list sort, hash map look-up and event publishing, each beside
// the standard container doing the same job.

#include "foundation/containers/object_list.h"
#include "foundation/events/event_publisher.h"
#include "foundation/containers/flex_hash_map.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <list>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

class TKeyed : public THashableElement
{
public:
    explicit TKeyed(int key)
        : key(key)
    {
    }
    int32_t obj_compare(const TObject& other, int64_t) const override
    {
        const int otherKey = static_cast<const TKeyed&>(other).key;
        return key < otherKey ? -1 : key > otherKey ? 1 : 0;
    }
    bool obj_isEqual(const TObject& other, int64_t) const override
    {
        return key == static_cast<const TKeyed&>(other).key;
    }
    uint64_t obj_getHashedValue() const override { return uint64_t(key); }

    int key;
};

std::vector<int> RandomKeys(size_t count)
{
    std::mt19937 random(1);
    std::vector<int> keys(count);
    for (int& key : keys)
        key = int(random() % 1000000);
    return keys;
}

// Only the sort is timed, not building and freeing the list.
template <typename Work>
double SecondsOf(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ListSort(benchmark::State& state)
{
    const std::vector<int> keys = RandomKeys(size_t(state.range(0)));
    for (auto _ : state) {
        TFlexList<TKeyed> list(1);
        for (int key : keys)
            list.append(new TKeyed(key));
        state.SetIterationTime(SecondsOf([&] { list.sort(); }));
        benchmark::DoNotOptimize(list.head());
    }
}
BENCHMARK(BM_ListSort)->Arg(1000)->Arg(100000)->UseManualTime();

void BM_StdListSort(benchmark::State& state)
{
    const std::vector<int> keys = RandomKeys(size_t(state.range(0)));
    for (auto _ : state) {
        std::list<int> list(keys.begin(), keys.end());
        state.SetIterationTime(SecondsOf([&] { list.sort(); }));
        benchmark::DoNotOptimize(list.front());
    }
}
BENCHMARK(BM_StdListSort)->Arg(1000)->Arg(100000)->UseManualTime();

void BM_HashMapFind(benchmark::State& state)
{
    const std::vector<int> keys = RandomKeys(size_t(state.range(0)));
    TFlexHashMap<TKeyed> map(0, 1);
    for (int key : keys)
        map.insert(new TKeyed(key));
    size_t i = 0;
    TKeyed probe(0);
    for (auto _ : state) {
        probe.key = keys[i++ % keys.size()];
        benchmark::DoNotOptimize(map.find(probe));
    }
}
BENCHMARK(BM_HashMapFind)->Arg(1000)->Arg(100000);

void BM_StdUnorderedMapFind(benchmark::State& state)
{
    const std::vector<int> keys = RandomKeys(size_t(state.range(0)));
    std::unordered_multimap<int, int> map;
    for (int key : keys)
        map.emplace(key, key);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(map.find(keys[i++ % keys.size()]));
}
BENCHMARK(BM_StdUnorderedMapFind)->Arg(1000)->Arg(100000);

class TCountingObserver : public TEventObserver
{
public:
    TCountingObserver()
        : TEventObserver("bench")
    {
    }
    void onObservedEvent(int32_t, int64_t value, double, int64_t, const QVariant&, TEventPublisher*, int32_t) override
    {
        sum += value;
    }
    int64_t sum = 0;
};

void BM_PublishToOneSubscriber(benchmark::State& state)
{
    TEventPublisher publisher("bench", 31);
    TCountingObserver observer;
    for (int number = 0; number < 30; ++number)
        publisher.subscribe(nullptr, number, &observer, true);
    for (auto _ : state)
        publisher.publishEvent(7, 1);
    benchmark::DoNotOptimize(observer.sum);
}
BENCHMARK(BM_PublishToOneSubscriber);

} // namespace
