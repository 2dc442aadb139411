// The master timer's tick runs 100 times a second on the main thread for
// the whole session: an idle group must cost no more than its due test.
// Baseline: the bare due tests of eight groups on a plain clock reading.
#include "foundation/system/elapsed_time.h"
#include "foundation/tasks/master_timer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimerEvent>

#include <vector>

namespace {

// Qt timers, and so the delayed calls, need the application object.
void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "bench_foundation";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // kept to the end of the run
}

class TBenchMasterTimer : public TMasterTimer
{
public:
    void tick()
    {
        QTimerEvent event(0);
        timerEvent(&event);
    }
};

// Ticks with range(0) observers in each group; after the first tick only
// the 100 per second group is due within the benchmark's short run.
void BM_MasterTimerTick(benchmark::State& state)
{
    TBenchMasterTimer timer;
    std::vector<TLatentSubjectConnection> connections;
    int64_t calls = 0;
    for (int rate : {100, 25, 20, 10, 5, 3, 2, 1})
        for (int64_t i = 0; i < state.range(0); ++i)
            connections.push_back(timer.rateGroup(rate).observeWith([&calls] { ++calls; }));
    for (auto _ : state)
        timer.tick();
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_MasterTimerTick)->Arg(0)->Arg(1)->Arg(16);

// The same with a delayed call pending that is not due.
void BM_MasterTimerTickWithPendingCall(benchmark::State& state)
{
    EnsureApplication();
    TBenchMasterTimer timer;
    timer.start();
    timer.callLater([] {}, int64_t(1) << 40, 1);
    for (auto _ : state)
        timer.tick();
}
BENCHMARK(BM_MasterTimerTickWithPendingCall);

void BM_GroupDueTestsBaseline(benchmark::State& state)
{
    struct TGroup
    {
        int64_t last;
        int64_t interval;
    };
    TGroup groups[8] = {{0, 10}, {0, 40}, {0, 50}, {0, 100}, {0, 200}, {0, 333}, {0, 500}, {0, 1000}};
    int fired = 0;
    for (auto _ : state) {
        const int64_t now = ElapsedMilliseconds();
        for (TGroup& group : groups) {
            benchmark::DoNotOptimize(group);
            if (now >= group.last + group.interval) {
                group.last = now;
                ++fired;
            }
        }
    }
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_GroupDueTestsBaseline);

void BM_DelayedCallReplace(benchmark::State& state)
{
    EnsureApplication();
    TBenchMasterTimer timer;
    timer.start();
    for (int64_t key = 0; key < state.range(0); ++key)
        timer.callLater([] {}, int64_t(1) << 40, uint64_t(key));
    uint64_t key = 0;
    for (auto _ : state) {
        timer.callLater([] {}, int64_t(1) << 40, key);
        key = (key + 7) % uint64_t(state.range(0));
    }
}
BENCHMARK(BM_DelayedCallReplace)->Arg(1)->Arg(64);

} // namespace
