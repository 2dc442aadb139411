// Frames per second of the playback path: the playback source reads a
// stream, eight pass-through stages follow, the playback output hands every
// block to the device; beside it the plain copy of the same frames.

#include "bench/source/audio_engine/bench_engine_support.h"

#include "audio_types/layout_registry.h"
#include "source/audio_engine/ae_playback_queue_thread.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_engine/system_plugins/system_descriptors.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kMaterialFrames = kRate;

// Two channels of material, read round and round.
struct TMaterial
{
    TMaterial()
        : left(kMaterialFrames)
        , right(kMaterialFrames)
    {
        for (int32_t i = 0; i < kMaterialFrames; ++i) {
            left[std::size_t(i)] = double(i % 1000) * 1e-3;
            right[std::size_t(i)] = -left[std::size_t(i)];
        }
    }
    std::vector<double> left;
    std::vector<double> right;
};

TMaterial& Material()
{
    static TMaterial material;
    return material;
}

// The stream the source reads: a copy out of the material.
class TMaterialReader final : public IPlaybackStreamReader
{
public:
    int32_t read(double* const* channels, int32_t channelCount, int32_t frames) override
    {
        const TMaterial& material = Material();
        const int32_t n = std::min(frames, kMaterialFrames - m_at);
        std::memcpy(channels[0], material.left.data() + m_at, sizeof(double) * std::size_t(n));
        if (channelCount > 1)
            std::memcpy(channels[1], material.right.data() + m_at, sizeof(double) * std::size_t(n));
        m_at = m_at + n == kMaterialFrames ? 0 : m_at + n;
        return n;
    }

private:
    int32_t m_at = 0;
};

// The device: the output's blocks are copied into its buffer.
class TBenchDevice final : public IAudioDeviceHooks
{
public:
    explicit TBenchDevice(int32_t block)
        : m_block(block)
        , m_left(std::size_t(block))
        , m_right(std::size_t(block))
    {
        InstallAudioDeviceHooks(this);
    }
    ~TBenchDevice() override { InstallAudioDeviceHooks(nullptr); }
    int32_t deviceBlockSize() const override { return m_block; }
    int32_t deviceSampleRate() const override { return kRate; }
    int32_t activeSampleRate() const override { return kRate; }
    bool routeBlock(int32_t, uint8_t, double* const* channels, const TSpeakerMap::Ptr&, int32_t offset,
                    int32_t frames, uint8_t, int64_t) override
    {
        std::memcpy(m_left.data(), channels[0] + offset, sizeof(double) * std::size_t(frames));
        std::memcpy(m_right.data(), channels[1] + offset, sizeof(double) * std::size_t(frames));
        return true;
    }

private:
    int32_t m_block;
    std::vector<double> m_left;
    std::vector<double> m_right;
};

TPluginDescriptorHandle PassThroughDescriptor(int index)
{
    const QByteArray key = "bench.pass." + QByteArray::number(index);
    return ScalingStageDescriptor(QString::fromLatin1(key), key, 1.0);
}

void BM_PlaybackPathOfEightStages(benchmark::State& state)
{
    BenchApplication();
    BuildLayoutRegistry();
    const int32_t block = int32_t(state.range(0));
    TBenchDevice device(block);
    TAudioEngine* engine = CreateAudioEngine();
    TGlobalPlayback* playback = CreateGlobalPlayback();
    QList<TPluginNodeGerm> germs{TPluginNodeGerm(SystemDescriptor(kPlaybackSourceName), 0)};
    for (int i = 0; i < 8; ++i)
        germs.append(TPluginNodeGerm(PassThroughDescriptor(i), 1));
    germs.append(TPluginNodeGerm(SystemDescriptor(kPlaybackOutputName), 8));
    const uint64_t options = QueueOptionBit(EQueueOption::DeviceDriven);
    TAudioQueueThread* queue = engine->createQueueThread(TAudioQueueContext(options));
    QPointer<TAudioQueueThread> guard(queue);
    if (!queue->setupPluginsAndLaunchThread(germs, 3)) {
        state.SkipWithError("launch failed");
        return;
    }
    TPlaybackSetup setup;
    setup.playFlags = kPlayRawFile;
    setup.format = TSamplePattern(kFormatFloat64, 2, kRate);
    playback->startPlayback(setup);
    playback->setFileStreamReader(std::make_unique<TMaterialReader>());
    TAudioQueueContext context(options);
    context.passValues[3] = kPlayRawFile;
    if (queue->executeAction(EQueueAction::StartMediaStreaming, &context) != kQueueMediaStreaming) {
        state.SkipWithError("the playback did not start");
        return;
    }
    {
        // The queue thread waits while the benchmark runs the passes.
        TScopedQueueCommand hold(queue->handshake());
        for (auto _ : state)
            benchmark::DoNotOptimize(queue->runPass());
    }
    state.SetItemsProcessed(state.iterations() * block);
    engine->stop();
    DeleteGlobalPlayback();
    DeleteAudioEngine();
}

// The baseline: the same frames copied from the material to the device's buffer.
void BM_PlainCopyOfTheFrames(benchmark::State& state)
{
    const int32_t block = int32_t(state.range(0));
    const TMaterial& material = Material();
    std::vector<double> left(static_cast<std::size_t>(block));
    std::vector<double> right(static_cast<std::size_t>(block));
    int32_t at = 0;
    for (auto _ : state) {
        std::memcpy(left.data(), material.left.data() + at, sizeof(double) * std::size_t(block));
        std::memcpy(right.data(), material.right.data() + at, sizeof(double) * std::size_t(block));
        at = at + 2 * block > kMaterialFrames ? 0 : at + block;
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}

} // namespace

BENCHMARK(BM_PlaybackPathOfEightStages)->Arg(256)->Arg(1024);
BENCHMARK(BM_PlainCopyOfTheFrames)->Arg(256)->Arg(1024);
