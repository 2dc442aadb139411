// The thread pools carry every parallel job of the program: the time from
// posting a task to its start on an idle worker, and the cost per task of a
// burst of tiny tasks. Baselines: a condition-variable hand-off to one plain
// thread, a plain loop on the calling thread, and Qt's global thread pool.
#include "foundation/tasks/task.h"
#include "foundation/threads/thread_pool.h"

#include <QtCore/QThreadPool>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kTinyTaskCount = 100000;

// Reused between runs: done() keeps the task.
class TCountingTask : public ATask
{
public:
    explicit TCountingTask(std::atomic<int>* counter = nullptr)
        : counter(counter)
    {
    }
    void run() override { counter->fetch_add(1, std::memory_order_release); }
    ATask* done() override { return nullptr; }

    std::atomic<int>* counter;
};

void WaitForCount(const std::atomic<int>& counter, int count)
{
    while (counter.load(std::memory_order_acquire) < count)
        std::this_thread::yield();
}

void BM_PoolPostToRunLatency(benchmark::State& state)
{
    TThreadPool pool(nullptr, kNormalThreadPriority, "BenchLatency");
    pool.setupThreads({int32_t(state.range(0)), 0}, BAWaitAllThreadsStarted(true));
    std::atomic<int> counter{0};
    TCountingTask task(&counter);
    int expected = 0;
    for (auto _ : state) {
        // Let the workers fall asleep: the latency includes the wake-up.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.ResumeTiming();
        pool.execute(&task, kHighTaskPriority);
        WaitForCount(counter, ++expected);
    }
}
BENCHMARK(BM_PoolPostToRunLatency)->Arg(1)->Arg(4)->UseRealTime();

void BM_ConditionVariableHandoffLatency(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable wake;
    int posted = 0;
    bool stop = false;
    std::atomic<int> counter{0};
    std::thread worker([&] {
        int taken = 0;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || posted > taken; });
            if (stop)
                return;
            ++taken;
            counter.fetch_add(1, std::memory_order_release);
        }
    });
    int expected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.ResumeTiming();
        {
            std::lock_guard lock(mutex);
            ++posted;
        }
        wake.notify_one();
        WaitForCount(counter, ++expected);
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_one();
    worker.join();
}
BENCHMARK(BM_ConditionVariableHandoffLatency)->UseRealTime();

// Args: posted one by one (0) or in one batch (1); number of workers.
void BM_PoolHundredThousandTinyTasks(benchmark::State& state)
{
    const bool together = state.range(0) != 0;
    TThreadPool pool(nullptr, kNormalThreadPriority, "BenchTiny");
    pool.setupThreads({int32_t(state.range(1)), 0}, BAWaitAllThreadsStarted(true));
    std::atomic<int> counter{0};
    std::vector<TCountingTask> tasks(kTinyTaskCount, TCountingTask(&counter));
    std::vector<ATask*> pointers;
    for (TCountingTask& task : tasks)
        pointers.push_back(&task);
    for (auto _ : state) {
        counter.store(0);
        if (together) {
            pool.executeAll(pointers, kNormalTaskPriority);
        } else {
            for (ATask* task : pointers)
                pool.execute(task, kNormalTaskPriority);
        }
        WaitForCount(counter, kTinyTaskCount);
    }
    state.SetItemsProcessed(state.iterations() * kTinyTaskCount);
}
BENCHMARK(BM_PoolHundredThousandTinyTasks)
    ->ArgsProduct({{0, 1}, {1, 2, 8}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_PlainLoopHundredThousandTinyTasks(benchmark::State& state)
{
    std::atomic<int> counter{0};
    std::vector<TCountingTask> tasks(kTinyTaskCount, TCountingTask(&counter));
    for (auto _ : state) {
        counter.store(0);
        for (TCountingTask& task : tasks) {
            ATask* base = &task;
            base->run();
            benchmark::DoNotOptimize(base->done());
        }
        WaitForCount(counter, kTinyTaskCount);
    }
    state.SetItemsProcessed(state.iterations() * kTinyTaskCount);
}
BENCHMARK(BM_PlainLoopHundredThousandTinyTasks)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_QtThreadPoolHundredThousandTinyTasks(benchmark::State& state)
{
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    std::atomic<int> counter{0};
    for (auto _ : state) {
        counter.store(0);
        for (int i = 0; i < kTinyTaskCount; ++i)
            pool.start([&counter] { counter.fetch_add(1, std::memory_order_release); });
        WaitForCount(counter, kTinyTaskCount);
    }
    state.SetItemsProcessed(state.iterations() * kTinyTaskCount);
}
BENCHMARK(BM_QtThreadPoolHundredThousandTinyTasks)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
