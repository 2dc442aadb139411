// The real-time callback's cost per block, and the pace of the library's
// null device.
//
// BM_RealTimeCallback: one call of the processor's process on a warm stream
// (a container taken from the output ring, written to the device's output
// ports, the inputs captured, stamped, handed on and published), at 64 and
// 1024 frames with 2 and 16 active ports each way; the queue side refills the
// ring outside the timing. The baseline is the plain copy of the same
// samples in and out that the callback cannot do without.
//
// BM_NullDevicePacing: the null device paced by absolute deadlines, 48 kHz
// and 256-frame blocks for about one second; counters give the mean interval
// between callbacks and its mean and largest deviation from the block period
// (in microseconds).

#include "audio_types/layout_registry.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_io/device/device_host_services.h"
#include "source/audio_io/device/mock_tolvex_device.h"
#include "source/audio_io/device/tolvex_library.h"
#include "source/audio_io/device/tolvex_processor.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace Halvorn;
using namespace Halvorn::Tolvex;

class TDeviceManagerStandIn final : public IDeviceManager
{
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult initialise(FUnknown*) override { return 0; }
    tresult terminate() override { return 0; }
    tresult start() override { return 0; }
    tresult stop(bool) override { return 0; }
    bool isStarted() override { return true; }
    tresult suspend(bool) override { return 0; }
    int32 countRegisteredDevices() override { return 0; }
    const char16* getDeviceName(int32) override { return nullptr; }
    const char8* getDeviceId(int32) override { return nullptr; }
    IDevice* loadDevice(const char8*, IStringResult*) override { return nullptr; }
    tresult unloadDevice(IDevice*) override { return 0; }
    tresult performPortActivations() override { return 0; }
    tresult setProcessor(IProcessor*) override { return 0; }
    tresult setHostOptions(int32) override { return 0; }
    tresult setMessageReceiver(IMessageReceiver*) override { return 0; }
    int32 getBlockSize() override { return blockSize; }
    bool isSampleRateSupported(double) override { return true; }
    double getSampleRate() override { return 48000; }
    tresult setSampleRate(double) override { return 0; }

    int32 blockSize = 64;
};

constexpr int32_t kQueue = 8;

void BM_RealTimeCallback(benchmark::State& state)
{
    BuildLayoutRegistry();
    const auto frames = int32_t(state.range(0));
    const auto ports = int32_t(state.range(1));
    TMockTolvexDevice device;
    for (int32_t direction = 0; direction < 2; ++direction) {
        for (int32_t i = ports; i < TMockTolvexDevice::kPortCount; ++i)
            device.getPort(direction, i)->setActive(false);
    }
    TAudioConnectionsConfig config;
    config.ensureMainBuses();
    config.playbackFadeIn = false;
    TPatchBay patchBay(2048);
    TOutputAudioStream stream(&patchBay);
    stream.setMainBusPorts(config.mainPlaybackBusPorts());
    stream.prepareStreaming(&device, frames, 48000, TStreamingBlockLayout{frames, kQueue}, {}, true);
    patchBay.configure(config, 48000);
    TDeviceManagerStandIn manager;
    manager.blockSize = frames;
    Transport::RealtimeProcessTimer timer;
    TTolvexProcessor processor(stream);
    processor.setDeviceManager(&manager);
    processor.setRealtimeProcessTimer(&timer);
    processor.doBeforeLaunchingThread();
    processor.setClientReadyToProcess(true);
    processor.postEvent(TAny(TEventNewPlaySession{1}));

    std::vector<double> samples(static_cast<std::size_t>(frames), 0.25);
    const double* channels[2] = {samples.data(), samples.data()};
    const TChannelList stereo = MakeChannelList({0, 1});
    int64_t position = 0;
    auto refill = [&] {
        stream.trimLiveInput(); // as the playback queue's pass does
        while (stream.outputRingSize() < kQueue) {
            patchBay.writeBus(1, 1, channels, stereo, 0, frames, true, position);
            stream.writeFromReader(patchBay, position, frames, 1u | (3u << 8) | (1u << 16));
            position += frames;
        }
    };
    int64_t stamp = 1;
    int64_t deviceTime = 0;
    refill();
    for (int i = 0; i < 2 * kQueue; ++i) { // warm: thread named, regulation done
        processor.process(stamp++, deviceTime);
        deviceTime += frames;
        refill();
    }
    for (auto _ : state) {
        if (stream.outputRingSize() == 0) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
        processor.process(stamp++, deviceTime);
        deviceTime += frames;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(frames) * ports);
}
BENCHMARK(BM_RealTimeCallback)->Args({64, 2})->Args({64, 16})->Args({1024, 2})->Args({1024, 16});

// The copies in and out of the same ports, the least any callback does.
void BM_RealTimeCallbackBaselineCopy(benchmark::State& state)
{
    const auto frames = std::size_t(state.range(0));
    const auto ports = std::size_t(state.range(1));
    std::vector<double> container(frames * ports * 2, 0.25);
    std::vector<double> device(frames * ports * 2, 0.0);
    for (auto _ : state) {
        std::memcpy(device.data(), container.data(), sizeof(double) * frames * ports);
        std::memcpy(container.data() + frames * ports, device.data() + frames * ports, sizeof(double) * frames * ports);
        benchmark::DoNotOptimize(device.data());
        benchmark::DoNotOptimize(container.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(frames * ports));
}
BENCHMARK(BM_RealTimeCallbackBaselineCopy)->Args({64, 2})->Args({64, 16})->Args({1024, 2})->Args({1024, 16});

class TStampingProcessor final : public IProcessor
{
public:
    explicit TStampingProcessor(std::size_t room) { stamps.reserve(room); }
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult process(int64, int64) override
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (stamps.size() < stamps.capacity())
            stamps.push_back(int64_t(now.tv_sec) * 1000000000 + now.tv_nsec);
        return 0;
    }
    std::vector<int64_t> stamps;
};

void BM_NullDevicePacing(benchmark::State& state)
{
    setenv("KZ_AUDIO_BACKENDS", "null", 1);
    constexpr std::size_t kCallbacks = 190; // about one second of 256-frame blocks at 48 kHz
    for (auto _ : state) {
        TDeviceMessenger messenger;
        THostClasses classes(messenger);
        TStampingProcessor processor(kCallbacks);
        TTolvexLibrary library;
        TTolvexLibrary::TConnections connections;
        connections.hostClasses = &classes;
        connections.processor = &processor;
        if (!library.load(TTolvexLibrary::defaultPath(), connections)) {
            state.SkipWithError("the device library does not load");
            return;
        }
        IDeviceManager* manager = library.deviceManager();
        manager->setSampleRate(48000);
        IDevice* device = manager->loadDevice("null", nullptr);
        manager->start();
        while (processor.stamps.size() < kCallbacks)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        manager->stop(true);
        manager->unloadDevice(device);
        device->release();
        library.unload();

        const double period = 256.0 / 48000.0 * 1e6; // microseconds
        double sum = 0;
        double deviation = 0;
        double largest = 0;
        for (std::size_t i = 1; i < processor.stamps.size(); ++i) {
            const double interval = double(processor.stamps[i] - processor.stamps[i - 1]) / 1000.0;
            sum += interval;
            deviation += std::fabs(interval - period);
            largest = std::max(largest, std::fabs(interval - period));
        }
        const double n = double(processor.stamps.size() - 1);
        state.counters["interval_us"] = sum / n;
        state.counters["jitter_mean_us"] = deviation / n;
        state.counters["jitter_max_us"] = largest;
    }
}
BENCHMARK(BM_NullDevicePacing)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
