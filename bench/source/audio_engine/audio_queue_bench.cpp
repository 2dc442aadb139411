// One pass of a queue of eight elements, and the event rings.

#include "bench/source/audio_engine/bench_engine_support.h"

#include "source/audio_engine/ae_audio_queue.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_engine/events/spsc_bounded_queue.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <thread>

namespace {

class TBenchDevice final : public IAudioDeviceHooks
{
public:
    explicit TBenchDevice(int32_t block)
        : m_block(block)
    {
        InstallAudioDeviceHooks(this);
    }
    ~TBenchDevice() override { InstallAudioDeviceHooks(nullptr); }
    int32_t deviceBlockSize() const override { return m_block; }

private:
    int32_t m_block;
};

TPluginDescriptorHandle StageDescriptor(int index)
{
    const QByteArray key = "bench.stage." + QByteArray::number(index);
    return ScalingStageDescriptor(QString::fromLatin1(key), key, 0.999);
}

void BM_QueuePassOfEightElements(benchmark::State& state)
{
    BenchApplication();
    const int32_t frames = int32_t(state.range(0));
    TBenchDevice device(frames);
    const uint64_t options = QueueOptionBit(EQueueOption::DeviceDriven);
    auto* queue = new TAudioQueueThread(TAudioQueueContext(options), "Playback Audio Queue");
    QPointer<TAudioQueueThread> guard(queue);
    QList<TPluginNodeGerm> germs;
    for (int i = 0; i < 8; ++i)
        germs.append(TPluginNodeGerm(StageDescriptor(i), i == 0 ? 0 : 1));
    if (!queue->setupPluginsAndLaunchThread(germs, 3)) {
        state.SkipWithError("launch failed");
        return;
    }
    TAudioQueueContext context(options);
    queue->executeAction(EQueueAction::StartMediaStreaming, &context);
    {
        // The queue thread waits while the benchmark runs its passes.
        TScopedQueueCommand hold(queue->handshake());
        for (auto _ : state)
            benchmark::DoNotOptimize(queue->runPass());
    }
    state.SetItemsProcessed(state.iterations() * frames);
    queue->executeAction(EQueueAction::DestroyQueue);
    while (guard) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_SpScRingPushPop(benchmark::State& state)
{
    TEventQueue ring(20);
    for (auto _ : state) {
        ring.push(TAny(TEventStopPosition{42}));
        TAny taken;
        ring.pop(taken);
        benchmark::DoNotOptimize(taken);
    }
}

void BM_MpScRingPushPop(benchmark::State& state)
{
    LockFree::TMpScBoundedQueue<TAny> ring(64);
    for (auto _ : state) {
        ring.push(TAny(TEventStopPosition{42}));
        TAny taken;
        ring.pop(taken);
        benchmark::DoNotOptimize(taken);
    }
}

// A producer thread and this consumer, one million values through 64 slots.
void BM_SpScRingAcrossThreads(benchmark::State& state)
{
    constexpr int64_t count = 1000000;
    for (auto _ : state) {
        LockFree::TSpScBoundedQueue<int64_t> ring(64);
        std::thread producer([&] {
            for (int64_t i = 0; i < count;) {
                int64_t value = i;
                if (ring.push(std::move(value)))
                    ++i;
            }
        });
        int64_t received = 0;
        int64_t value = 0;
        while (received < count) {
            if (ring.pop(value))
                ++received;
        }
        producer.join();
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_QueuePassOfEightElements)->Arg(64)->Arg(4096);
BENCHMARK(BM_SpScRingPushPop);
BENCHMARK(BM_MpScRingPushPop);
BENCHMARK(BM_SpScRingAcrossThreads)->Unit(benchmark::kMillisecond);
