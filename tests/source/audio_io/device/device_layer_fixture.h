#pragma once

// The device layer as the program runs it: the real-time processor, the
// host objects, a current audio connections configuration on the library's
// null device, an application side that records what it is told, and the
// device mediator, whose start-up creates the device system, its facade and
// the device manager of the library in "System/". The device cache goes to
// a temporary folder. The application's periodic tick is tick().

#include "audio_types/layout_registry.h"
#include "foundation/paths/path.h"
#include "foundation/settings/settings_folder.h"
#include "source/audio_io/audio_device_mediator.h"
#include "source/audio_io/connections/audio_connections_config.h"
#include "source/audio_io/device/device_host_services.h"
#include "source/audio_io/device/device_layer_host.h"
#include "source/audio_io/device/device_layer_startup.h"
#include "source/audio_io/device/tolvex_processor.h"
#include "source/audio_io/device/tolvex_system.h"
#include "tests/support/pump_until.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The application's side, recording what the device layer tells it.
class TRecordingDeviceLayerHost final : public IDeviceLayerHost
{
public:
    bool skipFirstRunSetup() const override { return skipSetup; }
    bool tolvexInitDoneOnce() const override { return initDoneOnce; }
    void setTolvexInitDoneOnce(bool done) override { initDoneOnce = done; }
    int32_t sampleRateMethod() const override { return rateMethod; }
    TPollingThread* pollingThread() const override { return polling; }
    void audioConnectionsConfigUpdated() override { ++configUpdates; }
    void showWarningMessage(const QString& text) override { warnings.append(text); }
    bool isAudioDeviceInUse() const override { return deviceInUse; }
    void playbackStarted(int64_t documentId) override { startedDocuments.append(documentId); }
    void playbackStopped() override { ++stops; }

    bool skipSetup = false;
    bool initDoneOnce = true; // the first-run set-up is a test of its own
    int32_t rateMethod = 1; // no warm-up second unless a test asks for it
    TPollingThread* polling = nullptr;
    bool deviceInUse = false;
    int configUpdates = 0;
    QStringList warnings;
    QList<int64_t> startedDocuments;
    int stops = 0;
};

class DeviceLayerFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }

    void SetUp() override
    {
        qputenv("KZ_AUDIO_BACKENDS", "null");
        ASSERT_TRUE(cacheFolder.isValid());
        SetCacheFolder(TPath(cacheFolder.path()));
        SetKnownTolvexDevices({});
        SetDeviceListDirty(false);
        SetDeviceCacheVerified(false);
        InstallDeviceLayerHost(&host);
        CreateTolvexObjects();
        processor = std::make_unique<TTolvexProcessor>();
        SetTolvexProcessor(processor.get());
        auto config = TAudioConnectionsConfig::createDefault();
        config->outputDeviceId = "null";
        config->outputDeviceName = QStringLiteral("Null Device");
        config->playbackFadeIn = false; // bit-exact: no ramps
        config->playbackFadeOut = false;
        SetCurrentAudioConnectionsConfig(std::move(config));
    }

    void TearDown() override
    {
        if (mediator)
            PumpUntil([this] { return !mediator->hasPendingSampleRateChange(); });
        EndDeviceLayer();
        mediator.reset();
        SetTolvexProcessor(nullptr);
        processor.reset();
        DeleteTolvexObjects();
        SetCurrentAudioConnectionsConfig(nullptr);
        InstallDeviceLayerHost(nullptr);
        SetKnownTolvexDevices({});
        SetCacheFolder(TPath());
    }

    // The mediator, installed as the engine's device layer; before the
    // engine's queues start, so that their threads prepare its pools.
    void makeMediator()
    {
        if (!mediator)
            mediator = std::make_unique<TAudioDeviceMediator>();
    }
    // The mediator's start-up: the device system with its device manager.
    void startLayer()
    {
        makeMediator();
        mediator->initStakeholderConnections();
        system = TolvexSystem();
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(system->isCreated()) << "the device library did not load";
    }
    // The device of the configuration, loaded with its ports activated.
    void activateDevice()
    {
        ASSERT_TRUE(TolvexFacade()->ensureActiveAudioDevice());
        tick();
    }
    void tick() { DeviceLayerTick(); }
    Halvorn::Tolvex::IDeviceTestControl* control() const { return system ? system->testControl() : nullptr; }
    TAudioConnectionsConfig& config() { return *CurrentAudioConnectionsConfig(); }

    QTemporaryDir cacheFolder;
    TRecordingDeviceLayerHost host;
    std::unique_ptr<TTolvexProcessor> processor;
    std::unique_ptr<TAudioDeviceMediator> mediator;
    TTolvexSystem* system = nullptr;
};
