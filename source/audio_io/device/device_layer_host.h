#pragma once

// What the device layer needs of the application and of the subsystems
// above it (master section, meters, transport device, recording, remote
// control, message boxes, the start-up settings). The application installs
// one implementation at start-up; without one the defaults below hold: no
// window, no other user of the device, no companion sequencer, and the
// rate a document asks for is the rate it gets.
//
// Main thread, unless an operation says otherwise.

#include <QtCore/QString>

#include <cstdint>

class QObject;
class TPollingThread;

class IDeviceLayerHost
{
public:
    virtual ~IDeviceLayerHost() = default;

    // ---- The application object.
    // Set: the mediator creates no device layer and makes no connections.
    virtual bool noDeviceLayer() const { return false; }
    // Set: the first-run device set-up is skipped.
    virtual bool skipFirstRunSetup() const { return false; }
    // The application has begun its irreversible quitting.
    virtual bool isQuitting() const { return false; }
    // The start-up setting "TolvexInitDoneOnce"; the default keeps it for the run.
    virtual bool tolvexInitDoneOnce() const { return m_initDoneOnce; }
    virtual void setTolvexInitDoneOnce(bool done) { m_initDoneOnce = done; }
    // The start-up setting "SampleRateMethod": non-zero skips the warm-up of rate changes.
    virtual int32_t sampleRateMethod() const { return 0; }
    // The main window's native handle, 0 without one.
    virtual intptr_t mainWindowHandle() const { return 0; }
    // The application's polling thread (300 ms); null without one.
    virtual TPollingThread* pollingThread() const { return nullptr; }
    // Shown or hidden around device loading (counted by the caller).
    virtual void setWaitCursor(bool /*on*/) {}
    // The application's signalUpdatedAudioConnectionsConfig.
    virtual void audioConnectionsConfigUpdated() {}
    // A warning message box titled with the application's name.
    virtual void showWarningMessage(const QString& /*text*/) {}

    // ---- Recording and remote control.
    // Recording, a queue command or a device-layer task is pending.
    virtual bool isAudioDeviceInUse() const { return false; }
    // 0 when the companion sequencer released the driver.
    virtual int32_t requestAsioDriver(const QString& /*driverName*/) { return 1; }

    // ---- Master section, meters, transport device, montages.
    // The rate the playback chain imposes for a document of that rate; 0
    // lets the device layer decide (the chain's resampler, else the rate).
    virtual int32_t playbackSampleRateFor(int32_t /*rate*/) const { return 0; }
    // The rate of the current playback chain; 0 when the master section
    // does not know one.
    virtual int32_t establishedPlaybackSampleRate() const { return 0; }
    // Playback began for the document (0: none): the meters reset and the
    // transport device starts when it is not running.
    virtual void playbackStarted(int64_t /*documentId*/) {}
    virtual void playbackStopped() {}
    // Every open montage whose tracks use device ports applies them again.
    virtual void audioConnectionsApplied() {}

private:
    bool m_initDoneOnce = false;
};

// Null restores the defaults. Installed once at start-up, before the device
// layer starts; the host must outlive it.
void InstallDeviceLayerHost(IDeviceLayerHost* host);
IDeviceLayerHost& DeviceLayerHost();
