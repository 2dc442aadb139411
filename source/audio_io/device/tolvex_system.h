#pragma once

// TTolvexSystem: the one object that talks to the device library's device
// manager. It loads the library and makes the device manager, loads and
// unloads devices and keeps the device list, activates the device ports the
// audio connections configuration uses, starts and stops the processing
// callback, handles the library's device messages and reports state changes
// through its signals, which its facade re-emits. Everything else reaches it
// through the facade.
//
// Main thread only; the library's driver thread touches only the processor.
// Without the library or its device manager the system is inert: every
// operation answers false, 0 or does nothing.

#include "source/audio_io/connections/audio_connections_config.h"
#include "source/audio_io/device/device_list.h"
#include "source/audio_io/device/sample_rate_verdict.h"
#include "source/audio_io/device/tolvex_facade.h"
#include "source/audio_io/device/tolvex_library.h"
#include "source/audio_io/device_library/tolvex_interfaces.h"

#include <QtCore/QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

Q_DECLARE_INTERFACE(Halvorn::IMessageReceiver, "Halvorn::IMessageReceiver")

class TTolvexSystem final : public QObject, public Halvorn::IMessageReceiver
{
    Q_OBJECT
    Q_INTERFACES(Halvorn::IMessageReceiver)

public:
    // Names itself and its facade as the process-wide system and facade.
    explicit TTolvexSystem(QObject* parent = nullptr);
    // Releases everything (destroy) and clears both process-wide pointers.
    ~TTolvexSystem() override;

    TTolvexFacade& facade() noexcept { return m_facade; }

    // ---- Library and device manager.
    bool ensureDeviceManagerIsCreated();
    void destroy();
    Halvorn::Tolvex::IDeviceManager* deviceManager() const noexcept { return m_library.deviceManager(); }
    // The device manager's test control (null devices only).
    Halvorn::Tolvex::IDeviceTestControl* testControl() const { return m_library.testControl(); }

    // ---- Processing.
    bool startTolvexProcessCallback(bool lowLevel);
    bool stopTolvexProcessCallback(bool lowLevel);
    // 0 nothing to do, 1 warming up (call again), 2 done.
    int warmUpDevice();
    bool canSampleRate(int rate);
    bool setTolvexSampleRate(int rate);
    int activeSampleRate();
    int processingBlockSize();
    void openControlPanel();
    bool suspend(bool on);
    // Delivers the library's queued messages (main thread, every tick).
    void Idle();
    void releaseAudioDevice();

    // ---- Configuration.
    int applyAudioConnectionsConfig(TAudioConnectionsConfig& config);
    bool ensureActiveAudioDevice();

    // ---- Devices.
    Halvorn::Tolvex::IDevice* loadDevice(const QByteArray& id, const QString& name, bool* wasAlreadyLoaded = nullptr);
    bool unloadDevice(Halvorn::Tolvex::IDevice* device);
    Halvorn::Tolvex::IDevice* ensureDeviceLoaded(const QByteArray& id, const QString& name);
    bool replaceLoadedDevice(const TTolvexDevice& device);
    QList<TTolvexDevice> updateTolvexDeviceList(TTolvexDevice* selected, const TTolvexDevice& deviceToLoad);
    // Rebuilds the list, keeps it as the cached list and lets the current
    // configuration take the chosen device when its own one is unknown.
    void chooseDefaultDevice();
    Halvorn::Tolvex::IDevice* firstLoadedDevice() const
    {
        return m_loadedDevices.empty() ? nullptr : m_loadedDevices.front().device;
    }
    const std::vector<TLoadedDevice>& loadedDevices() const noexcept { return m_loadedDevices; }

    // ---- State.
    bool isCreated() const noexcept { return m_created; }
    bool isSuspended() const noexcept { return m_suspended; }
    bool isProcessStarted() const noexcept { return m_processStarted; }
    bool isStarted() const;
    // The configuration last applied; null before the first.
    const TAudioConnectionsConfig* appliedConfig() const noexcept { return m_appliedConfig.get(); }

    // Halvorn::IMessageReceiver: the library's messages, on the main thread.
    Halvorn::tresult queryInterface(const Halvorn::TUID iid, void** obj) override;
    Halvorn::uint32 addRef() override { return 1; }
    Halvorn::uint32 release() override { return 1; }
    Halvorn::tresult notify(Halvorn::IMessage* message) override;

signals:
    void signalStateChange(int blockSize, int sampleRate);
    void signalAudioConnectionsConfigApplied();
    void signalDeviceReset();
    void signalNewDevice();
    void signalRemovedDevice();
    void signalSampleRateMessage(TAccepted verdict, int sampleRate);

private:
    bool startTolvexProcessCallbackEx();
    void afterProcessHasJustStarted();
    bool StopEngineEx(bool removeDevices);
    bool internalStop();
    bool RemoveAllDevices();
    void refreshCachedPortNames();
    void forgetLoadedDevices();
    void clearDeviceState();

    TTolvexFacade m_facade;
    TTolvexLibrary m_library;
    std::vector<TLoadedDevice> m_loadedDevices; // in load order; in practice at most one
    std::atomic<int32_t> m_shuttingDown{0};
    bool m_created = false;
    bool m_suspended = false;
    bool m_configApplied = false;
    bool m_processStarted = false;
    bool m_deviceChanged = false;
    double m_warmUpDeadline = 0.0; // seconds of the elapsed-time clock; 0 none
    std::unique_ptr<TAudioConnectionsConfig> m_appliedConfig;
};

// The running device system; null without one.
TTolvexSystem* TolvexSystem();
// Elapsed nanoseconds of the last port activation; 0 before the first.
int64_t LastPortActivationTime();
// When the application becomes inactive: releases the device when the
// configuration asks for it and nothing uses the device.
void OptionallyReleaseAudioDeviceIfKorvaneNotActive();
