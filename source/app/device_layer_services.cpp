#include "source/app/device_layer_services.h"

#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/wait_cursor.h"
#include "source/app/app_services.h"
#include "source/app/korvane_application.h"
#include "source/app/pass_through_master_section.h"
#include "source/app/startup_markers.h"
#include "source/app/startup_switches.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/playback/global_playback.h"
#include "source/audio_io/audio_device_mediator.h"
#include "source/audio_io/device/device_layer_host.h"
#include "source/audio_io/device/device_layer_startup.h"
#include "source/audio_io/device/tolvex_facade.h"
#include "source/audio_io/device/tolvex_system.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

class TKorvaneDeviceLayerHost final : public IDeviceLayerHost
{
public:
    explicit TKorvaneDeviceLayerHost(TKorvaneApplication& application)
        : m_application(&application)
    {
    }

    bool isQuitting() const override { return !m_application || m_application->isQuitting(); }
    // Kept in the start-up file, so that the first-run set-up happens once
    // per installation and never replaces the user's configuration again.
    bool tolvexInitDoneOnce() const override { return IsTolvexInitDone(); }
    void setTolvexInitDoneOnce(bool done) override
    {
        if (done)
            MarkTolvexInitDone();
    }
    int32_t sampleRateMethod() const override { return StartupSwitches().sampleRateMethod; }
    void audioConnectionsConfigUpdated() override
    {
        if (m_application)
            emit m_application->signalUpdatedAudioConnectionsConfig();
    }
    intptr_t mainWindowHandle() const override
    {
        QWidget* window = m_application ? m_application->mainWindow() : nullptr;
        return window ? intptr_t(window->winId()) : 0;
    }
    TPollingThread* pollingThread() const override
    {
        return m_application ? m_application->pollingThread() : nullptr;
    }
    void setWaitCursor(bool on) override
    {
        if (on && !m_waitCursor)
            m_waitCursor = std::make_unique<TScopedWaitCursor>();
        else if (!on)
            m_waitCursor.reset();
    }
    void showWarningMessage(const QString& text) override { ShowWarningMessage(text); }

private:
    QPointer<TKorvaneApplication> m_application;
    std::unique_ptr<TScopedWaitCursor> m_waitCursor;
};

std::unique_ptr<TKorvaneDeviceLayerHost>& Host()
{
    static std::unique_ptr<TKorvaneDeviceLayerHost> host;
    return host;
}

} // namespace

void InstallDeviceLayerServices(TKorvaneApplication& application)
{
    Host() = std::make_unique<TKorvaneDeviceLayerHost>(application);
    InstallDeviceLayerHost(Host().get());
    // The documents' play requests start through it.
    CreateGlobalPlayback();
    // The streamer's position pairs reach the playback only here, so views
    // and the transport learn where playback is.
    TPeriodicSteps& steps = application.periodicSteps();
    if (!steps.playbackTracker) {
        steps.playbackTracker = [] {
            if (TGlobalPlayback* playback = GlobalPlayback()) {
                playback->drainPositionPairs();
                playback->playbackPosition(nullptr, 0, nullptr);
            }
        };
    }

    TAppServices& services = AppServices();
    services.stopPlayback = [](int flag) { StopPlayback(flag != 0); };
    services.isPlaying = [] { return IsPlaying(); };
    services.processingBlockSize = [] {
        TTolvexFacade* facade = TolvexFacade();
        return facade ? facade->processingBlockSize() : 0;
    };
    services.deviceFacadeExists = [] { return TolvexFacade() != nullptr; };
    services.deviceCheck = [] {
        DeviceLayerTick();
        if (TTolvexFacade* facade = TolvexFacade())
            facade->Idle();
    };
    services.releaseDeviceIfInactive = [] { OptionallyReleaseAudioDeviceIfKorvaneNotActive(); };
    services.suspendPlaybackQueue = [] { SuspendPlaybackQueue(); };
    services.suspendDeviceFacade = [] {
        if (TTolvexFacade* facade = TolvexFacade())
            facade->suspend();
    };
}

void StartDeviceLayerConnections()
{
    if (!IsRegularRun())
        return;
    // The mediator finds the playback queue when it connects, so the queue comes first.
    StartPassThroughPlaybackQueue();
    GlobalAudioDeviceMediator().initStakeholderConnections();
}

void EndDeviceLayerServices()
{
    (void)StopPlayback(true);
    // The queues end before the playback and the device layer they use; the
    // engine itself goes with its settings group.
    if (TAudioEngine* engine = AudioEngine())
        engine->stop();
    DeleteGlobalPlayback();
    EndDeviceLayer();
    InstallDeviceLayerHost(nullptr);
    Host().reset();
}
