#include "source/audio_io/device/device_layer_startup.h"

#include "foundation/logging/log_categories.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/system/run_mode.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_io/audio_device_mediator.h"
#include "source/audio_io/connections/audio_connections_config.h"
#include "source/audio_io/device/device_host_services.h"
#include "source/audio_io/device/device_layer_host.h"
#include "source/audio_io/device/tolvex_processor.h"
#include "source/audio_io/device/tolvex_system.h"
#include "source/audio_io/streaming/output_audio_stream.h"

#include <QtCore/QMetaType>

#include <atomic>
#include <memory>

namespace {

std::atomic<TDeviceMessenger*> messengerInstance{nullptr};
std::atomic<THostClasses*> hostClassesInstance{nullptr};
std::unique_ptr<TTolvexSystem> systemOwner;
std::atomic<IDeviceLayerHost*> installedHost{nullptr};

IDeviceLayerHost& DefaultHost()
{
    static IDeviceLayerHost host;
    return host;
}

// Makes the host objects when the settings load, deletes them at exit.
class TAutoSetting_TolvexObjects final : public TAutoSetting
{
public:
    TAutoSetting_TolvexObjects()
        : TAutoSetting(200, "TolvexObjects", 4)
    {
    }
    void loadHook(TArchiveDeserializer*) override { CreateTolvexObjects(); }
    void saveHook(bool, TArchiveSerializer*) override { DeleteTolvexObjects(); }
};

TAutoSetting_TolvexObjects tolvexObjectsGroup;

} // namespace

void InstallDeviceLayerHost(IDeviceLayerHost* host)
{
    installedHost.store(host, std::memory_order_release);
}

IDeviceLayerHost& DeviceLayerHost()
{
    IDeviceLayerHost* host = installedHost.load(std::memory_order_acquire);
    return host ? *host : DefaultHost();
}

void CreateTolvexObjects()
{
    if (messengerInstance.load() != nullptr)
        return;
    auto* messenger = new TDeviceMessenger();
    messengerInstance.store(messenger, std::memory_order_release);
    hostClassesInstance.store(new THostClasses(*messenger), std::memory_order_release);
}

void DeleteTolvexObjects()
{
    // Reverse order of creation: the host classes refer to the messenger.
    delete hostClassesInstance.exchange(nullptr, std::memory_order_acq_rel);
    delete messengerInstance.exchange(nullptr, std::memory_order_acq_rel);
}

TDeviceMessenger* HostMessenger()
{
    return messengerInstance.load(std::memory_order_acquire);
}

THostClasses* HostClassesObject()
{
    return hostClassesInstance.load(std::memory_order_acquire);
}

void StartDeviceLayer()
{
    if (!IsRegularRun())
        return;
    qRegisterMetaType<QVector<TTolvexDevice>*>("QVector<TTolvexDevice>*");
    qRegisterMetaType<const TAudioConnectionsConfig*>("const TAudioConnectionsConfig*");
    qRegisterMetaType<QByteArray*>("QByteArray*");
    qRegisterMetaType<int*>("int*");
    if (!systemOwner)
        systemOwner = std::make_unique<TTolvexSystem>();
    TTolvexFacade& facade = systemOwner->facade();
    facade.ensureDeviceManagerIsCreated();

    IDeviceLayerHost& host = DeviceLayerHost();
    if (host.skipFirstRunSetup() || host.tolvexInitDoneOnce())
        return;
    SetCurrentAudioConnectionsConfig(TAudioConnectionsConfig::createDefault());
    if (facade.ensureActiveAudioDevice())
        host.setTolvexInitDoneOnce(true);
}

void EndDeviceLayer()
{
    if (IsPlaybackQueueStreaming())
        SuspendPlaybackQueue();
    if (TTolvexFacade* facade = TolvexFacade())
        facade->destroy();
    systemOwner.reset();
    GlobalOutputAudioStream().endStreaming();
}

void DeviceLayerTick()
{
    TTolvexFacade* facade = TolvexFacade();
    if (facade == nullptr)
        return;
    DrainProcessorEvents();
    facade->Idle();
}
