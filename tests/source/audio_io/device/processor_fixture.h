#pragma once

// A processor on an output audio stream prepared for a mock device, with a
// device manager stand-in that says it is started and reports a block size
// the test sets. The test thread plays the driver thread.

#include "audio_types/layout_registry.h"
#include "source/audio_io/device/mock_tolvex_device.h"
#include "source/audio_io/device/tolvex_processor.h"

#include <gtest/gtest.h>

#include <vector>

class TStandInDeviceManager final : public Halvorn::Tolvex::IDeviceManager
{
public:
    Halvorn::tresult queryInterface(const Halvorn::TUID, void** obj) override
    {
        *obj = nullptr;
        return Halvorn::E_NOINTERFACE;
    }
    Halvorn::uint32 addRef() override { return 1; }
    Halvorn::uint32 release() override { return 1; }
    Halvorn::tresult initialise(Halvorn::FUnknown*) override { return 0; }
    Halvorn::tresult terminate() override { return 0; }
    Halvorn::tresult start() override { return 0; }
    Halvorn::tresult stop(bool) override { return 0; }
    bool isStarted() override { return started; }
    Halvorn::tresult suspend(bool) override { return 0; }
    Halvorn::int32 countRegisteredDevices() override { return 0; }
    const Halvorn::char16* getDeviceName(Halvorn::int32) override { return nullptr; }
    const Halvorn::char8* getDeviceId(Halvorn::int32) override { return nullptr; }
    Halvorn::Tolvex::IDevice* loadDevice(const Halvorn::char8*, Halvorn::IStringResult*) override { return nullptr; }
    Halvorn::tresult unloadDevice(Halvorn::Tolvex::IDevice*) override { return 0; }
    Halvorn::tresult performPortActivations() override { return 0; }
    Halvorn::tresult setProcessor(Halvorn::Tolvex::IProcessor*) override { return 0; }
    Halvorn::tresult setHostOptions(Halvorn::int32) override { return 0; }
    Halvorn::tresult setMessageReceiver(Halvorn::IMessageReceiver*) override { return 0; }
    Halvorn::int32 getBlockSize() override { return blockSize; }
    bool isSampleRateSupported(double) override { return true; }
    double getSampleRate() override { return 48000; }
    Halvorn::tresult setSampleRate(double) override { return 0; }

    bool started = true;
    Halvorn::int32 blockSize = 64;
};

class ProcessorFixture : public ::testing::Test
{
protected:
    static constexpr int32_t kBlock = 64;
    static constexpr int32_t kRate = 48000;
    static constexpr int32_t kQueue = 4;

    static void SetUpTestSuite() { BuildLayoutRegistry(); }

    void SetUp() override
    {
        config.ensureMainBuses();
        stream.setMainBusPorts(config.mainPlaybackBusPorts());
        stream.prepareStreaming(&device, kBlock, kRate, TStreamingBlockLayout{kBlock, kQueue}, {}, true);
        patchBay.configure(config, kRate);
        processor.setDeviceManager(&manager);
        processor.setRealtimeProcessTimer(&timer);
        processor.doBeforeLaunchingThread();
        processor.setClientReadyToProcess(true);
    }

    // The queue side: one block of a constant value for a session.
    void queueBlock(uint8_t session, double value, uint8_t state = 3)
    {
        std::vector<double> samples(kBlock, value);
        const double* channels[2] = {samples.data(), samples.data()};
        patchBay.writeBus(1, session, channels, stereo, 0, kBlock, true, position);
        stream.writeFromReader(patchBay, position, kBlock,
                               uint32_t(session) | (uint32_t(state) << 8) | (1u << 16));
        position += kBlock;
    }
    void process(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            processor.process(stamp, deviceTime);
            stamp += 1000000;
            deviceTime += kBlock;
        }
    }
    double* out(int32_t port) { return device.getPort(Halvorn::Tolvex::kOutput, port)->getBuffer()->data(); }

    TAudioConnectionsConfig config;
    TMockTolvexDevice device;
    TPatchBay patchBay{2048};
    TOutputAudioStream stream{&patchBay};
    TStandInDeviceManager manager;
    Transport::RealtimeProcessTimer timer;
    TTolvexProcessor processor{stream};
    const TChannelList stereo = MakeChannelList({0, 1});
    int64_t position = 0;
    int64_t stamp = 1000000000;
    int64_t deviceTime = 0;
};
