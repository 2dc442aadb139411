#include "source/audio_io/device/mock_tolvex_device.h"
#include "tests/source/audio_io/device/device_library_fixture.h"
#include "tests/support/pump_until.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>

#include <atomic>
#include <vector>

using namespace Halvorn;
using namespace Halvorn::Tolvex;

namespace {

QString PortName(IPort* port)
{
    return QString::fromUtf16(port->getName());
}

} // namespace

TEST_F(DeviceLibraryFixture, TheNullBackendRegistersOnlyTheNullAndLoopbackDevices)
{
    ASSERT_EQ(manager->countRegisteredDevices(), 2);
    EXPECT_STREQ(manager->getDeviceId(0), "null");
    EXPECT_EQ(QString::fromUtf16(manager->getDeviceName(0)), QStringLiteral("Null Device"));
    EXPECT_STREQ(manager->getDeviceId(1), "loopback");
    EXPECT_EQ(manager->getDeviceId(2), nullptr);
    EXPECT_EQ(manager->getDeviceName(-1), nullptr);
}

TEST_F(DeviceLibraryFixture, AnUnknownDeviceDoesNotLoadAndSaysWhy)
{
    struct TText final : IStringResult
    {
        tresult queryInterface(const TUID, void**) override { return E_NOINTERFACE; }
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }
        void setText(const char8* value) override { text = value; }
        QByteArray text;
    } result;
    EXPECT_EQ(manager->loadDevice("nowhere", &result), nullptr);
    EXPECT_FALSE(result.text.isEmpty());
    EXPECT_EQ(manager->loadDevice(nullptr, nullptr), nullptr);
    EXPECT_NE(manager->start(), 0) << "nothing to start without a device";
}

TEST_F(DeviceLibraryFixture, PortsGetBuffersOnlyWhenActivated)
{
    IDevice* device = manager->loadDevice("null", nullptr);
    ASSERT_NE(device, nullptr);
    loaded.push_back(device);
    ASSERT_EQ(device->countPorts(kInput), 16);
    ASSERT_EQ(device->countPorts(kOutput), 16);
    EXPECT_EQ(device->getPort(kOutput, 16), nullptr);
    EXPECT_EQ(device->getPort(2, 0), nullptr);
    IPort* out = device->getPort(kOutput, 3);
    EXPECT_EQ(PortName(out), QStringLiteral("Null Out 4"));
    EXPECT_EQ(PortName(device->getPort(kInput, 0)), QStringLiteral("Null In 1"));
    EXPECT_FALSE(out->isActive());
    out->setActive(true);
    EXPECT_FALSE(out->isActive()) << "activation waits for the manager";
    EXPECT_EQ(manager->performPortActivations(), 0);
    EXPECT_TRUE(out->isActive());
    ASSERT_NE(out->getBuffer()->data(), nullptr);
    EXPECT_EQ(out->getBuffer()->bytesPerSample(), 8);
    out->setActive(false);
    manager->performPortActivations();
    EXPECT_FALSE(out->isActive());
    EXPECT_EQ(out->getBuffer()->data(), nullptr);
}

TEST_F(DeviceLibraryFixture, TheManualClockRunsOneCallbackPerStepWithTheDeviceTimeInFrames)
{
    std::vector<int64_t> deviceTimes;
    std::vector<int64_t> stamps;
    processor.onBlock = [&](int64_t timeStamp, int64_t deviceTime) {
        stamps.push_back(timeStamp);
        deviceTimes.push_back(deviceTime);
    };
    ASSERT_NE(loadActive("null"), nullptr);
    ASSERT_EQ(control->setManualClock(true), 0);
    ASSERT_EQ(manager->start(), 0);
    EXPECT_TRUE(manager->isStarted());
    EXPECT_EQ(control->step(3), 3);
    const int32 block = manager->getBlockSize();
    EXPECT_EQ(deviceTimes, (std::vector<int64_t>{0, block, 2 * block}));
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_LT(stamps[0], stamps[1]);
    EXPECT_LT(stamps[1], stamps[2]);
    EXPECT_EQ(control->callbackCount(), 3);
    manager->stop(true);
    EXPECT_EQ(control->step(1), 0) << "a stopped device runs no callback";
}

TEST_F(DeviceLibraryFixture, LoopbackReturnsBlockNsOutputAsBlockNPlusOnesInput)
{
    IDevice* device = loadActive("loopback");
    ASSERT_NE(device, nullptr);
    const int32 block = manager->getBlockSize();
    // Each block: check that the inputs hold the previous block's outputs, then
    // write a block that says its number and port into every output.
    int64_t number = 0;
    int mismatches = 0;
    processor.onBlock = [&](int64_t, int64_t) {
        for (int port = 0; port < 16; ++port) {
            const double* in = device->getPort(kInput, port)->getBuffer()->data();
            double* out = device->getPort(kOutput, port)->getBuffer()->data();
            for (int32 i = 0; i < block; ++i) {
                const double expected = number == 0 ? 0.0 : double((number - 1) * 1000 + port * 100 + i % 100);
                if (in[i] != expected)
                    ++mismatches;
                out[i] = double(number * 1000 + port * 100 + i % 100);
            }
        }
        ++number;
    };
    ASSERT_EQ(control->setManualClock(true), 0);
    ASSERT_EQ(manager->start(), 0);
    EXPECT_EQ(control->step(5), 5);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(DeviceLibraryFixture, InjectedFaultsReachTheReceiverAsMessages)
{
    struct TCase
    {
        const char* name;
        EDeviceFault fault;
        int64_t value;
        const char* message;
    };
    const TCase cases[] = {
        {"block size", EDeviceFault::BlockSizeChange, 512, "blockSizeChanged"},
        {"removal", EDeviceFault::Removal, 0, "deviceWasRemoved"},
        {"rate of its own", EDeviceFault::ExternalRateChange, 96000, "sampleRateChanged"},
        {"reset", EDeviceFault::Reset, 0, "deviceWasReset"},
        {"drop-out", EDeviceFault::Dropout, 0, "dropoutDetected"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        receiver.messages.clear();
        ASSERT_NE(loadActive("null"), nullptr);
        ASSERT_EQ(control->setManualClock(true), 0);
        ASSERT_EQ(manager->start(), 0);
        ASSERT_EQ(control->injectFault(c.fault, c.value), 0);
        control->step(1);
        EXPECT_TRUE(receiver.messages.empty()) << "messages wait for the main thread's delivery";
        messenger.deliverPending();
        ASSERT_EQ(receiver.messages.size(), 1u);
        EXPECT_EQ(receiver.messages[0].id, QByteArray(c.message));
        EXPECT_EQ(receiver.messages[0].deviceIndex, 0) << "the null device's place in the list";
        unloadAll();
    }
}

TEST_F(DeviceLibraryFixture, AMessageStillQueuedWhenTheLibraryUnloadsIsDeliveredAfterwards)
{
    ASSERT_NE(loadActive("null"), nullptr);
    control->injectFault(EDeviceFault::Removal, 0);
    unloadAll();
    library.unload();
    manager = nullptr;
    EXPECT_EQ(messenger.deliverPending(), 1);
    EXPECT_EQ(receiver.ids(), std::vector<QByteArray>{"deviceWasRemoved"});
}

TEST_F(DeviceLibraryFixture, ABlockSizeChangeTakesEffectBetweenTwoCallbacks)
{
    std::vector<int32> sizes;
    processor.onBlock = [&](int64_t, int64_t) { sizes.push_back(manager->getBlockSize()); };
    ASSERT_NE(loadActive("null"), nullptr);
    control->setManualClock(true);
    manager->start();
    control->step(1);
    control->injectFault(EDeviceFault::BlockSizeChange, 64);
    EXPECT_EQ(manager->getBlockSize(), sizes[0]) << "not before the next callback";
    control->step(1);
    EXPECT_EQ(sizes, (std::vector<int32>{256, 64}));
    EXPECT_NE(control->injectFault(EDeviceFault::BlockSizeChange, 0), 0);
    EXPECT_NE(control->injectFault(EDeviceFault::BlockSizeChange, 100000), 0);
}

TEST_F(DeviceLibraryFixture, ARemovedOrStalledDeviceRunsNoCallback)
{
    ASSERT_NE(loadActive("null"), nullptr);
    control->setManualClock(true);
    manager->start();
    control->injectFault(EDeviceFault::Stall, 1);
    EXPECT_EQ(control->step(2), 0);
    control->injectFault(EDeviceFault::Stall, 0);
    EXPECT_EQ(control->step(2), 2);
    control->injectFault(EDeviceFault::Removal, 0);
    EXPECT_EQ(control->step(2), 0);
}

TEST_F(DeviceLibraryFixture, ARateRequestIsAcceptedRejectedOrIgnoredAsSet)
{
    struct TCase
    {
        const char* name;
        ERateChangeBehaviour behaviour;
        double asked;
        bool accepted;
        double rateAfter;
        std::vector<QByteArray> messages;
    };
    const std::vector<TCase> cases = {
        {"accept", ERateChangeBehaviour::Accept, 48000, true, 48000, {"sampleRateChanged"}},
        {"accept the same rate", ERateChangeBehaviour::Accept, 44100, true, 44100, {}},
        {"unknown rate", ERateChangeBehaviour::Accept, 12345, false, 44100, {"sampleRateChangeRejected"}},
        {"reject", ERateChangeBehaviour::Reject, 48000, false, 44100, {"sampleRateChangeRejected"}},
        {"ignore", ERateChangeBehaviour::Ignore, 48000, true, 44100, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        receiver.messages.clear();
        manager->setSampleRate(44100);
        ASSERT_NE(loadActive("null"), nullptr);
        ASSERT_EQ(manager->getSampleRate(), 44100);
        control->setRateChangeBehaviour(c.behaviour);
        EXPECT_EQ(manager->setSampleRate(c.asked) == 0, c.accepted);
        EXPECT_EQ(manager->getSampleRate(), c.rateAfter);
        messenger.deliverPending();
        EXPECT_EQ(receiver.ids(), c.messages);
        unloadAll();
    }
}

TEST_F(DeviceLibraryFixture, ThePacedDeviceCallsBackOnItsOwnThreadUntilStopped)
{
    std::atomic<int> calls{0};
    processor.onBlock = [&](int64_t, int64_t) { calls.fetch_add(1); };
    ASSERT_NE(loadActive("null"), nullptr);
    ASSERT_EQ(manager->start(), 0);
    EXPECT_TRUE(PumpUntil([&] { return calls.load() >= 5; }));
    manager->stop(true);
    const int atStop = calls.load();
    PumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(calls.load(), atStop);
}

TEST_F(DeviceLibraryFixture, UnloadingTheProcessingDeviceStopsIt)
{
    IDevice* device = loadActive("null");
    ASSERT_NE(device, nullptr);
    control->setManualClock(true);
    manager->start();
    EXPECT_EQ(manager->unloadDevice(device), 0);
    device->release();
    loaded.clear();
    EXPECT_FALSE(manager->isStarted());
    EXPECT_NE(manager->unloadDevice(device), 0) << "gone already";
}

TEST(DeviceLibrary, AModuleThatIsNotThereFailsWithAReason)
{
    TTolvexLibrary library;
    EXPECT_FALSE(library.load(QStringLiteral("/nonexistent/tolvex.so"), {}));
    EXPECT_FALSE(library.errorText().isEmpty());
    EXPECT_FALSE(library.isLoaded());
}

TEST(DeviceHostClasses, AnswerTheMessengerAndMessagesAndNothingElse)
{
    TDeviceMessenger messenger;
    THostClasses classes(messenger);
    FUnknown* object = nullptr;
    ASSERT_EQ(classes.createHostClass(HostClassId::kMessenger.toTUID(), &object), S_OK);
    EXPECT_EQ(object, static_cast<FUnknown*>(&messenger));
    object = nullptr;
    ASSERT_EQ(classes.createHostClass(HostClassId::kMessage.toTUID(), &object), S_OK);
    ASSERT_NE(object, nullptr);
    object->release();
    FUnknown* untouched = reinterpret_cast<FUnknown*>(0x1234);
    EXPECT_EQ(classes.createHostClass(HostClassId::kPlatform.toTUID(), &untouched), 1);
    EXPECT_EQ(untouched, reinterpret_cast<FUnknown*>(0x1234));
}

TEST(DeviceMessenger, DeliversInOrderAndDropsAReceiversMessagesOnRemoval)
{
    TDeviceMessenger messenger;
    TRecordingReceiver first;
    TRecordingReceiver second;
    for (const char* id : {"a", "b"}) {
        auto* message = new TDeviceMessage(id);
        messenger.post(&first, message);
        message->release();
    }
    auto* other = new TDeviceMessage("c");
    messenger.post(&second, other);
    other->release();
    messenger.remove(&second);
    EXPECT_EQ(messenger.deliverPending(), 2);
    EXPECT_EQ(first.ids(), (std::vector<QByteArray>{"a", "b"}));
    EXPECT_TRUE(second.messages.empty());
    EXPECT_FALSE(messenger.hasPending());
}

TEST(MockTolvexDevice, HasThirtyTwoActivePortsEachWay)
{
    TMockTolvexDevice device;
    EXPECT_EQ(device.countPorts(kInput), 32);
    EXPECT_EQ(device.countPorts(kOutput), 32);
    IPort* port = device.getPort(kOutput, 0);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(PortName(port), QStringLiteral("Mock Output 1"));
    EXPECT_EQ(PortName(device.getPort(kInput, 31)), QStringLiteral("Mock Input 32"));
    EXPECT_TRUE(port->isActive());
    ASSERT_NE(port->getBuffer()->data(), nullptr);
    port->getBuffer()->data()[TMockPort::kBufferSamples - 1] = 1.0; // the whole buffer is there
    EXPECT_EQ(device.getPort(kOutput, 32), nullptr);
    port->setActive(false);
    EXPECT_FALSE(port->isActive());
    EXPECT_EQ(port->getBuffer()->data(), nullptr);
    void* untouched = &device;
    EXPECT_EQ(device.queryInterface(IDevice::iid.toTUID(), &untouched), 0);
    EXPECT_EQ(untouched, &device);
}

TEST(DeviceLibrary, AskingEveryBackendToleratesAMachineWithoutCardsOrServer)
{
    qputenv("KZ_AUDIO_BACKENDS", "null,alsa,jack");
    TDeviceMessenger messenger;
    THostClasses classes(messenger);
    TTolvexLibrary library;
    TTolvexLibrary::TConnections connections;
    connections.hostClasses = &classes;
    ASSERT_TRUE(library.load(TTolvexLibrary::defaultPath(), connections));
    IDeviceManager* manager = library.deviceManager();
    ASSERT_GE(manager->countRegisteredDevices(), 2);
    EXPECT_STREQ(manager->getDeviceId(0), "null");
    EXPECT_STREQ(manager->getDeviceId(1), "loopback");
    // Whatever else is listed loads or fails with a reason, never crashes.
    for (int32 i = 2; i < manager->countRegisteredDevices(); ++i) {
        if (IDevice* device = manager->loadDevice(manager->getDeviceId(i), nullptr)) {
            manager->unloadDevice(device);
            device->release();
        }
    }
    library.unload();
    qputenv("KZ_AUDIO_BACKENDS", "null");
}

// Where jackd is installed, its dummy back-end paces the JACK device in real
// time; elsewhere the test is skipped (no test needs a running server).
TEST(DeviceLibraryJack, AJackDummyServerCallsTheProcessorInRealTime)
{
    const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
    if (jackd.isEmpty())
        GTEST_SKIP() << "jackd is not installed";
    const QByteArray server = "kz-test-" + QByteArray::number(QCoreApplication::applicationPid());
    qputenv("JACK_DEFAULT_SERVER", server);
    qputenv("KZ_AUDIO_BACKENDS", "null,jack");
    QProcess daemon;
    daemon.start(jackd, {QStringLiteral("-n"), QString::fromLatin1(server), QStringLiteral("-d"), QStringLiteral("dummy"),
                         QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-p"), QStringLiteral("256")});
    ASSERT_TRUE(daemon.waitForStarted());
    TDeviceMessenger messenger;
    THostClasses classes(messenger);
    TFunctionProcessor processor;
    std::atomic<int> calls{0};
    processor.onBlock = [&calls](int64_t, int64_t) { calls.fetch_add(1); };
    TTolvexLibrary library;
    TTolvexLibrary::TConnections connections;
    connections.hostClasses = &classes;
    connections.processor = &processor;
    bool found = false;
    for (int attempt = 0; attempt < 50 && !found; ++attempt) {
        library.unload();
        ASSERT_TRUE(library.load(TTolvexLibrary::defaultPath(), connections));
        IDeviceManager* manager = library.deviceManager();
        for (int32 i = 0; i < manager->countRegisteredDevices(); ++i)
            found |= QByteArray(manager->getDeviceId(i)) == "jack";
        if (!found)
            PumpFor(std::chrono::milliseconds(100)); // the server is still starting
    }
    ASSERT_TRUE(found);
    IDeviceManager* manager = library.deviceManager();
    IDevice* device = manager->loadDevice("jack", nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(manager->getSampleRate(), 48000);
    EXPECT_EQ(manager->getBlockSize(), 256);
    ASSERT_EQ(manager->start(), 0);
    EXPECT_TRUE(PumpUntil([&calls] { return calls.load() > 20; }));
    manager->stop(true);
    manager->unloadDevice(device);
    device->release();
    library.unload();
    daemon.terminate();
    daemon.waitForFinished();
    qunsetenv("JACK_DEFAULT_SERVER");
    qputenv("KZ_AUDIO_BACKENDS", "null");
}
