// The device system, its facade and the device layer's start-up on the
// library's null and loopback devices.

#include "foundation/logging/log_switches.h"
#include "foundation/system/run_mode.h"
#include "foundation/containers/object_id.h"
#include "source/audio_io/device/device_list.h"
#include "source/audio_io/streaming/output_audio_stream.h"
#include "tests/source/audio_io/device/device_layer_fixture.h"
#include "tests/support/log_capture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>

#include <chrono>
#include <vector>

using namespace Halvorn;
using namespace Halvorn::Tolvex;
using namespace std::chrono_literals;

namespace {

class DeviceSystem : public DeviceLayerFixture
{
protected:
    int64_t loadTime() const
    {
        return system->loadedDevices().empty() ? -1 : system->loadedDevices().front().loadTime;
    }
    int activeOutputs()
    {
        int active = 0;
        IDevice* device = system->firstLoadedDevice();
        for (int i = 0; device && i < device->countPorts(kOutput); ++i)
            active += device->getPort(kOutput, i)->isActive() ? 1 : 0;
        return active;
    }
};

TEST_F(DeviceSystem, ApplyingAConfigurationAnswersWhatIsMissing)
{
    startLayer();
    struct TCase
    {
        const char* what;
        TChannelPortMap playback;
        TChannelPortMap recording;
        int expected;
    };
    const TCase cases[] = {
        {"both main buses on ports", {{kSpeakerLeft, 0}, {kSpeakerRight, 1}}, {{kSpeakerLeft, 0}}, 0},
        {"two channels on one output", {{kSpeakerLeft, 0}, {kSpeakerRight, 0}}, {{kSpeakerLeft, 0}}, 2},
        {"recording on a port the device lacks", {{kSpeakerLeft, 0}, {kSpeakerRight, 1}}, {{kSpeakerLeft, 99}}, 3},
    };
    for (const TCase& c : cases) {
        TAudioConnectionsConfig& current = config();
        TPlaybackBus playback;
        playback.ports = c.playback;
        current.playbackBuses.clear();
        current.playbackBuses.append(kMainPlaybackBusId, playback);
        TRecordingBus recording;
        recording.ports = c.recording;
        current.recordingBuses.clear();
        current.recordingBuses.append(kMainRecordingBusId, recording);
        EXPECT_EQ(system->applyAudioConnectionsConfig(current), c.expected) << c.what;
    }
    system->releaseAudioDevice();
    config().outputDeviceId = "no such device";
    EXPECT_EQ(system->applyAudioConnectionsConfig(config()), 1);
    EXPECT_TRUE(DeviceListDirty()) << "a device that fails to load makes the list dirty";
}

TEST_F(DeviceSystem, TooFewActiveOutputsAreRepairedByResettingTheMainPlaybackBus)
{
    startLayer();
    TPlaybackBus narrow;
    narrow.ports = TChannelPortMap{{kSpeakerLeft, 0}, {kSpeakerRight, 0}};
    config().playbackBuses.append(kMainPlaybackBusId, narrow);
    ASSERT_TRUE(TolvexFacade()->ensureActiveAudioDevice());
    EXPECT_EQ(config().playbackBuses.find(kMainPlaybackBusId)->ports,
              (TChannelPortMap{{kSpeakerLeft, 0}, {kSpeakerRight, 1}}));
    EXPECT_EQ(activeOutputs(), 2);
    EXPECT_EQ(host.configUpdates, 1) << "the application hears of the applied configuration";
    ASSERT_NE(system->appliedConfig(), nullptr);
    EXPECT_FALSE(system->appliedConfig()->routingDiffers(config()));
}

TEST_F(DeviceSystem, TheSameConfigurationKeepsTheDeviceAndAChangedOneReloadsIt)
{
    startLayer();
    activateDevice();
    const int64_t first = loadTime();
    ASSERT_GE(first, 0);
    EXPECT_EQ(system->applyAudioConnectionsConfig(config()), 0);
    EXPECT_EQ(loadTime(), first) << "unchanged routing: still the same loading";
    TPlaybackBus second;
    second.ports = TChannelPortMap{{kSpeakerLeft, 2}, {kSpeakerRight, 3}};
    second.category = PlaybackBusCategory::kReferenceTrack;
    config().playbackBuses.append(GenerateObjectId(), second);
    EXPECT_EQ(system->applyAudioConnectionsConfig(config()), 0);
    EXPECT_GT(loadTime(), first) << "a new routing loads the device afresh";
    EXPECT_EQ(activeOutputs(), 4);
}

TEST_F(DeviceSystem, AnEmptyDeviceIdChoosesTheDefaultDeviceAndWritesTheCache)
{
    startLayer();
    config().outputDeviceId.clear();
    config().outputDeviceName.clear();
    ASSERT_TRUE(TolvexFacade()->ensureActiveAudioDevice());
    EXPECT_EQ(config().outputDeviceId, QByteArray("null")) << "the first listed device with ports";
    QList<QByteArray> ids;
    for (const TTolvexDevice& device : KnownTolvexDevices())
        ids.append(device.deviceId);
    EXPECT_EQ(ids, (QList<QByteArray>{"null", "loopback"}));
    EXPECT_EQ(KnownTolvexDevices().front().outputPortNames.size(), 16);
    const auto cached = ReadDeviceCacheFile(DeviceCachePath());
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(*cached, KnownTolvexDevices());

    // The cache answers the next request without loading every device again.
    const int64_t loaded = loadTime();
    TTolvexDevice selected;
    EXPECT_EQ(system->updateTolvexDeviceList(&selected, TTolvexDevice()), KnownTolvexDevices());
    EXPECT_EQ(loadTime(), loaded);
    SetDeviceListDirty(true);
    EXPECT_EQ(system->updateTolvexDeviceList(&selected, TTolvexDevice()).size(), 2);
    EXPECT_FALSE(DeviceListDirty()) << "a dirty list is rebuilt once";
    EXPECT_EQ(selected.deviceId, QByteArray("null"));
}

TEST_F(DeviceSystem, DevicesNamedDirectXAreNeverLoaded)
{
    startLayer();
    EXPECT_EQ(system->loadDevice("null DirectX", QStringLiteral("x")), nullptr);
    EXPECT_TRUE(system->loadedDevices().empty());
}

TEST_F(DeviceSystem, UnloadingWaitsUntilTheDeviceWasLoadedLongEnough)
{
    startLayer();
    struct TCase
    {
        QString name;
        int64_t minimum;
    };
    for (const TCase& c : {TCase{QStringLiteral("Null Device"), 100}, TCase{QStringLiteral("sonic core null"), 500}}) {
        IDevice* device = system->loadDevice("null", c.name);
        ASSERT_NE(device, nullptr);
        QElapsedTimer held;
        held.start();
        QThread::msleep(30);
        EXPECT_TRUE(system->unloadDevice(device));
        EXPECT_GE(held.elapsed(), c.minimum - 5) << c.name.toStdString();
        EXPECT_LT(held.elapsed(), c.minimum + 400) << c.name.toStdString();
    }
}

TEST_F(DeviceSystem, WarmingUpRunsTheDeviceForASecondUnlessItChanges)
{
    startLayer();
    activateDevice();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(TolvexFacade()->warmUpDevice(), 1) << "started";
    EXPECT_TRUE(system->isStarted());
    int answer = 1;
    while (answer == 1 && clock.elapsed() < 3000) {
        QThread::msleep(20);
        answer = TolvexFacade()->warmUpDevice();
    }
    EXPECT_EQ(answer, 2);
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_FALSE(system->isStarted()) << "stopped after the second";

    system->releaseAudioDevice();
    activateDevice();
    EXPECT_EQ(TolvexFacade()->warmUpDevice(), 1);
    ASSERT_TRUE(TolvexFacade()->setTolvexSampleRate(96000));
    tick(); // "sampleRateChanged"
    EXPECT_EQ(TolvexFacade()->warmUpDevice(), 2) << "a changed device ends the warm-up at once";
    EXPECT_FALSE(system->isStarted());
}

TEST_F(DeviceSystem, ADeviceResetStopsProcessingAndReportsTheResetBeforeTheRate)
{
    startLayer();
    activateDevice();
    ASSERT_EQ(control()->setManualClock(true), 0);
    std::vector<QByteArray> heard;
    QObject::connect(TolvexFacade(), &TTolvexFacade::signalDeviceReset, [&] { heard.push_back("reset"); });
    QObject::connect(TolvexFacade(), &TTolvexFacade::signalSampleRateMessage,
                     [&](TAccepted verdict, int rate) { heard.push_back("rate " + QByteArray::number(verdict.value) + " " + QByteArray::number(rate)); });
    QObject::connect(TolvexFacade(), &TTolvexFacade::signalStateChange,
                     [&](int blockSize, int) { heard.push_back("state " + QByteArray::number(blockSize)); });
    ASSERT_TRUE(TolvexFacade()->startProcessCallback(false));
    EXPECT_EQ(heard, (std::vector<QByteArray>{"state 256"}));
    ASSERT_EQ(control()->injectFault(EDeviceFault::Reset, 0), 0);
    tick();
    EXPECT_FALSE(system->isStarted());
    EXPECT_EQ(heard, (std::vector<QByteArray>{"state 256", "state 0", "reset", "rate 2 44100"}));
}

TEST_F(DeviceSystem, ARemovedDeviceIsForgottenAndStopsEverything)
{
    startLayer();
    activateDevice();
    ASSERT_EQ(control()->setManualClock(true), 0);
    ASSERT_TRUE(TolvexFacade()->startProcessCallback(false));
    EXPECT_EQ(control()->step(2), 2);
    ASSERT_EQ(control()->injectFault(EDeviceFault::Removal, 0), 0);
    EXPECT_EQ(control()->step(1), 0);
    EXPECT_TRUE(system->isStarted()) << "not before the main thread delivers the message";
    tick();
    EXPECT_TRUE(system->loadedDevices().empty());
    EXPECT_TRUE(DeviceListDirty());
    EXPECT_FALSE(system->isStarted()) << "the mediator's emergency stop";
}

TEST_F(DeviceSystem, ABlockSizeChangeWhileRunningLatchesTheProcessorAndStopsProcessing)
{
    startLayer();
    activateDevice();
    ASSERT_EQ(control()->setManualClock(true), 0);
    ASSERT_TRUE(TolvexFacade()->startProcessCallback(false));
    control()->step(2);
    control()->injectFault(EDeviceFault::BlockSizeChange, 512);
    control()->step(2);
    EXPECT_TRUE(processor->isEmergencyLatched());
    std::vector<int> rates;
    QObject::connect(TolvexFacade(), &TTolvexFacade::signalSampleRateMessage,
                     [&](TAccepted, int rate) { rates.push_back(rate); });
    tick();
    EXPECT_FALSE(system->isStarted()) << "the processor's emergency stop, drained on the tick";
    EXPECT_EQ(rates, std::vector<int>{44100}) << "the block size message";
    ASSERT_TRUE(TolvexFacade()->startProcessCallback(false));
    EXPECT_FALSE(processor->isEmergencyLatched()) << "a new start clears the latch";
}

TEST_F(DeviceSystem, TheFacadeReEmitsAndRefusesInATestRun)
{
    startLayer();
    std::vector<std::pair<int, int>> heard;
    QObject::connect(TolvexFacade(), &TTolvexFacade::signalSampleRateMessage,
                     [&](TAccepted verdict, int rate) { heard.push_back({verdict.value, rate}); });
    emit system->signalSampleRateMessage(TAccepted(TAccepted::Rejected), 48000);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{0, 48000}}));

    SetRunModeFromFirstArgument(u"--unit_test");
    const bool active = TolvexFacade()->ensureActiveAudioDevice();
    SetRunModeFromFirstArgument(u"");
    EXPECT_FALSE(active);
    EXPECT_TRUE(system->loadedDevices().empty()) << "the library was not touched";
}

TEST_F(DeviceSystem, SuspendingReleasesTheDriverAndTheNextActivationResumes)
{
    startLayer();
    activateDevice();
    ASSERT_EQ(control()->setManualClock(true), 0);
    EXPECT_TRUE(TolvexFacade()->suspend()) << "nothing to suspend while stopped";
    EXPECT_FALSE(system->isSuspended());
    ASSERT_TRUE(TolvexFacade()->startProcessCallback(false));
    ASSERT_TRUE(TolvexFacade()->suspend());
    EXPECT_TRUE(system->isSuspended());
    EXPECT_EQ(control()->step(1), 0) << "the driver is released";
    ASSERT_TRUE(TolvexFacade()->ensureActiveAudioDevice());
    EXPECT_FALSE(system->isSuspended());
    EXPECT_EQ(control()->step(1), 1);
}

TEST_F(DeviceSystem, TheFacadeLogsItsIdleCallsOnlyAtTheExtremeDiagnosticsLevel)
{
    startLayer();
    TLogSwitches& switches = LogSwitches();
    const bool logging = switches.logging.load();
    const bool extreme = switches.diagExtreme.load();
    QLoggingCategory::setFilterRules(QStringLiteral("Log.AudioStreaming.info=true"));
    for (const bool on : {false, true}) {
        switches.logging.store(on);
        switches.diagExtreme.store(on);
        TLogCapture capture;
        TolvexFacade()->Idle();
        int lines = 0;
        for (const TCapturedMessage& message : capture.take())
            lines += message.text == QStringLiteral("TTolvexFacade::Idle") ? 1 : 0;
        EXPECT_EQ(lines, on ? 1 : 0) << "diagExtreme " << on;
    }
    QLoggingCategory::setFilterRules(QString());
    switches.logging.store(logging);
    switches.diagExtreme.store(extreme);
}

TEST_F(DeviceSystem, AnInactiveApplicationReleasesTheDeviceOnlyWhenAskedAndUnused)
{
    startLayer();
    activateDevice();
    struct TCase
    {
        const char* what;
        int32_t policy;
        bool inUse;
        bool released;
    };
    const TCase cases[] = {
        {"policy 'when not active', unused", 1, false, true},
        {"policy 'when not active', recording", 1, true, false},
        {"another policy", 2, false, false},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(TolvexFacade()->ensureActiveAudioDevice()) << c.what;
        ASSERT_TRUE(TolvexFacade()->startProcessCallback(false)) << c.what;
        config().releaseDriverPolicy = c.policy;
        host.deviceInUse = c.inUse;
        OptionallyReleaseAudioDeviceIfKorvaneNotActive();
        EXPECT_EQ(system->isSuspended(), c.released) << c.what;
    }
    host.deviceInUse = false;
}

class DeviceLayerStartUp : public DeviceLayerFixture
{
};

TEST_F(DeviceLayerStartUp, ATestRunCreatesNoDeviceSystem)
{
    SetRunModeFromFirstArgument(u"--unit_test");
    mediator = std::make_unique<TAudioDeviceMediator>();
    mediator->initStakeholderConnections();
    const bool active = EnsureActiveAudioDevice();
    SetRunModeFromFirstArgument(u"");
    EXPECT_EQ(TolvexSystem(), nullptr);
    EXPECT_EQ(TolvexFacade(), nullptr);
    EXPECT_FALSE(active);
}

TEST_F(DeviceLayerStartUp, TheFirstRunSetsUpADefaultConfigurationOnceOnly)
{
    TAudioConnectionsConfig* before = CurrentAudioConnectionsConfig();
    host.initDoneOnce = true;
    startLayer();
    EXPECT_EQ(CurrentAudioConnectionsConfig(), before) << "a later run leaves the configuration";
    EXPECT_TRUE(system->loadedDevices().empty());
    EndDeviceLayer();
    mediator.reset();

    host.initDoneOnce = false;
    startLayer();
    EXPECT_NE(CurrentAudioConnectionsConfig(), before) << "a new default configuration";
    EXPECT_EQ(config().outputDeviceId, QByteArray("null"));
    EXPECT_FALSE(system->loadedDevices().empty()) << "the device is active";
    EXPECT_TRUE(host.initDoneOnce) << "remembered for the next start";
}

TEST_F(DeviceLayerStartUp, SkippingTheFirstRunSetUpLeavesTheConfiguration)
{
    TAudioConnectionsConfig* before = CurrentAudioConnectionsConfig();
    host.initDoneOnce = false;
    host.skipSetup = true;
    startLayer();
    EXPECT_EQ(CurrentAudioConnectionsConfig(), before);
    EXPECT_FALSE(host.initDoneOnce);
}

TEST(HostClasses, UnknownClassesAnswerOneAndLeaveTheOutObject)
{
    TDeviceMessenger messenger;
    THostClasses classes(messenger);
    FUnknown* untouched = reinterpret_cast<FUnknown*>(uintptr_t(0x1234));
    const FUID unknown{0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10};
    EXPECT_EQ(classes.createHostClass(unknown.toTUID(), &untouched), 1);
    EXPECT_EQ(untouched, reinterpret_cast<FUnknown*>(uintptr_t(0x1234)));
    FUnknown* object = nullptr;
    EXPECT_EQ(classes.createHostClass(HostClassId::kMessenger.toTUID(), &object), S_OK);
    EXPECT_EQ(object, static_cast<FUnknown*>(&messenger)) << "shared, without a reference";
}

} // namespace
