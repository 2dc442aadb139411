// The device layer end to end: the device library's null and loopback
// devices calling the processor, which plays the output audio stream that a
// queue thread fills through the patch bay.

#include "audio_types/layout_registry.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_io/device/tolvex_processor.h"
#include "tests/source/audio_io/device/device_library_fixture.h"
#include "tests/support/pump_until.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace Halvorn;
using namespace Halvorn::Tolvex;

namespace {

class DeviceStack : public DeviceLibraryFixture
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }

    IProcessor* processorToInstall() override { return &tolvexProcessor; }

    void TearDown() override
    {
        stopWriter();
        if (manager != nullptr)
            manager->stop(true);
        DeviceLibraryFixture::TearDown();
        SetCurrentAudioConnectionsConfig(nullptr);
    }

    // Loads the device with every port active and prepares the stream for it.
    void startDevice(const char* id, bool manual)
    {
        device = loadActive(id);
        ASSERT_NE(device, nullptr);
        config.ensureMainBuses();
        config.playbackFadeIn = false; // bit-exact: no ramps
        config.playbackFadeOut = false;
        SetCurrentAudioConnectionsConfig(config.clone());
        tolvexProcessor.setDeviceManager(manager);
        tolvexProcessor.doBeforeLaunchingThread();
        ASSERT_EQ(control->setManualClock(manual), 0);
        ASSERT_EQ(manager->start(), 0);
        blockSize = manager->getBlockSize();
        rate = int32_t(manager->getSampleRate());
        stream.setMainBusPorts(config.mainPlaybackBusPorts());
        stream.prepareStreaming(device, blockSize, rate, config.streamingBlockLayout(rate, blockSize), {}, true);
        patchBay.configure(config, rate);
        stream.beginMediaStreaming(false);
        tolvexProcessor.setClientReadyToProcess(true);
        ASSERT_TRUE(tolvexProcessor.postEvent(TAny(TEventNewPlaySession{1})));
    }

    // The queue side on its own thread: the signal on the main bus in
    // chunks, then silence until asked to stop.
    void startWriter(const std::vector<double>& left, const std::vector<double>& right)
    {
        writer = std::thread([this, &left, &right] {
            const TChannelList stereo = MakeChannelList({0, 1});
            std::vector<double> silence(1000, 0.0);
            int64_t position = 0;
            uint8_t state = 1;
            while (!stopWriting.load() && !stream.blockCountSignal().isStopped()) {
                const bool signal = position < int64_t(left.size());
                const int32_t frames = signal ? int32_t(std::min<int64_t>(1000, int64_t(left.size()) - position)) : 1000;
                const double* channels[2] = {signal ? left.data() + position : silence.data(),
                                             signal ? right.data() + position : silence.data()};
                patchBay.writeBus(1, 1, channels, stereo, 0, frames, true, position);
                stream.writeFromReader(patchBay, position, frames, 1u | (uint32_t(state) << 8) | (1u << 16));
                state = 3;
                position += frames;
                written.store(position);
            }
        });
    }
    void stopWriter()
    {
        stopWriting.store(true);
        stream.stopBlockCountWaits();
        if (writer.joinable())
            writer.join();
    }
    double* out(int32_t port) { return device->getPort(kOutput, port)->getBuffer()->data(); }
    // A manual step once the queue side has filled the ring, as a device
    // paced in real time would find it.
    int32_t stepWhenQueued()
    {
        for (int i = 0; i < 40000 && stream.outputRingSize() < stream.queueLength(); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        return control->step(1);
    }

    TAudioConnectionsConfig config;
    TPatchBay patchBay{2048};
    TOutputAudioStream stream{&patchBay};
    TTolvexProcessor tolvexProcessor{stream};
    IDevice* device = nullptr;
    int32_t blockSize = 0;
    int32_t rate = 0;
    std::thread writer;
    std::atomic<bool> stopWriting{false};
    std::atomic<int64_t> written{0};
};

// A signal whose every sample differs and is not a round number.
std::vector<double> TestSignal(int32_t frames, double scale)
{
    std::vector<double> samples(static_cast<std::size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        samples[std::size_t(i)] = scale * std::sin(0.001 * i + 0.3) + 1e-9 * i;
    return samples;
}

TEST_F(DeviceStack, ASignalStreamedToTheManualClockNullDeviceArrivesBitExactly)
{
    startDevice("null", true);
    const int32_t frames = 20 * blockSize + 37;
    const std::vector<double> left = TestSignal(frames, 0.5);
    const std::vector<double> right = TestSignal(frames, -0.25);
    startWriter(left, right);
    std::vector<double> heardLeft;
    std::vector<double> heardRight;
    // Regulation holds the first blocks back until the ring is full; then it plays through.
    for (int block = 0; block < 200 && heardLeft.size() < std::size_t(frames) + 40 * std::size_t(blockSize); ++block) {
        ASSERT_EQ(stepWhenQueued(), 1);
        heardLeft.insert(heardLeft.end(), out(0), out(0) + blockSize);
        heardRight.insert(heardRight.end(), out(1), out(1) + blockSize);
    }
    stopWriter();
    const auto first = std::find_if(heardLeft.begin(), heardLeft.end(), [](double x) { return x != 0.0; });
    ASSERT_NE(first, heardLeft.end()) << "nothing was heard";
    const std::size_t start = std::size_t(first - heardLeft.begin());
    ASSERT_GE(heardLeft.size(), start + std::size_t(frames));
    for (int32_t i = 0; i < frames; ++i) {
        ASSERT_EQ(heardLeft[start + std::size_t(i)], left[std::size_t(i)]) << "frame " << i;
        ASSERT_EQ(heardRight[start + std::size_t(i)], right[std::size_t(i)]) << "frame " << i;
    }
    EXPECT_EQ(start % std::size_t(blockSize), 0u) << "the signal starts with a block";
    for (std::size_t i = start + std::size_t(frames); i < heardLeft.size(); ++i)
        ASSERT_EQ(heardLeft[i], 0.0) << "silence after the signal";
}

TEST_F(DeviceStack, LoopbackReturnsBlockNsOutputAsBlockNPlusOnesCapturedInput)
{
    struct TEars final : ILiveInputSink
    {
        void receiveInput(TStampedContainer&& container) override
        {
            const double* samples = ContainerArray(*container.container, 0, 0);
            inputs.emplace_back(samples, samples + frames);
        }
        int32_t frames = 0;
        std::vector<std::vector<double>> inputs;
    };
    startDevice("loopback", true);
    auto ears = std::make_shared<TEars>();
    ears->frames = blockSize;
    ASSERT_TRUE(tolvexProcessor.postEvent(TAny(TEventRegisterLiveInputSink{ears})));
    const std::vector<double> left = TestSignal(40 * blockSize, 0.5);
    startWriter(left, left);
    std::vector<std::vector<double>> outputs;
    for (int block = 0; block < 30; ++block) {
        ASSERT_EQ(stepWhenQueued(), 1);
        outputs.emplace_back(out(0), out(0) + blockSize);
    }
    stopWriter();
    ASSERT_EQ(ears->inputs.size(), outputs.size());
    int signalBlocks = 0;
    for (std::size_t n = 0; n + 1 < outputs.size(); ++n) {
        EXPECT_EQ(ears->inputs[n + 1], outputs[n]) << "block " << n;
        signalBlocks += outputs[n][0] != 0.0 ? 1 : 0;
    }
    EXPECT_GT(signalBlocks, 10) << "the signal went round";
    EXPECT_EQ(ears->inputs[0], std::vector<double>(std::size_t(blockSize), 0.0));
    tolvexProcessor.postEvent(TAny(TEventUnregisterLiveInputSink{ears}));
    control->step(1);
    tolvexProcessor.drainEvents();
}

TEST_F(DeviceStack, AStalledDeviceTripsTheBlockedDeviceWatch)
{
    startDevice("null", false);
    const std::vector<double> left = TestSignal(blockSize, 0.5);
    startWriter(left, left);
    ASSERT_TRUE(PumpUntil([this] { return control->callbackCount() > 20; }));
    EXPECT_FALSE(stream.isDeviceAbnormallyBlocked()) << "a running device keeps the queue going";
    control->injectFault(EDeviceFault::Stall, -1);
    EXPECT_TRUE(PumpUntil([this] { return stream.isDeviceAbnormallyBlocked(); }, std::chrono::seconds(5)));
    stopWriter(); // the recovery wakes the waiting queue thread
    EXPECT_FALSE(stream.isDeviceAbnormallyBlocked());
}

} // namespace
