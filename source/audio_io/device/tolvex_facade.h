#pragma once

// TTolvexFacade: the device layer's face to the rest of the program. It
// logs every call and forwards it to the device system it lives in, and
// re-emits the system's signals, so that listeners connect to one stable
// object. The process-wide pointer (TolvexFacade) is set while a device
// system exists; code that finds it null treats the device layer as absent.
//
// Main thread only; re-emission happens inside the system's emission.

#include "source/audio_io/connections/tolvex_device.h"
#include "source/audio_io/device/sample_rate_verdict.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class TAudioConnectionsConfig;
class TTolvexSystem;

class TTolvexFacade final : public QObject
{
    Q_OBJECT

public:
    explicit TTolvexFacade(TTolvexSystem* system);
    ~TTolvexFacade() override;

    bool ensureDeviceManagerIsCreated();
    void destroy();
    bool startProcessCallback(bool lowLevel);
    void stopProcessCallback(bool lowLevel);
    // 0 nothing to do, 1 warming up (ask again), 2 done.
    int warmUpDevice();
    bool canSampleRate(int rate);
    bool setTolvexSampleRate(int rate);
    int activeSampleRate();
    int processingBlockSize();
    void Idle();
    void openControlPanel();
    bool replaceLoadedDevice(const TTolvexDevice& device);
    // 0 applied, 1 the device failed to load, 2 too few outputs active, 3 no input active.
    int applyAudioConnectionsConfig(TAudioConnectionsConfig& config);
    void releaseAudioDevice();
    QList<TTolvexDevice> updateTolvexDeviceList(TTolvexDevice* selected, const TTolvexDevice& deviceToLoad);
    // False at once in a test run.
    bool ensureActiveAudioDevice();
    bool suspend();

    TTolvexSystem* system() const noexcept { return m_system; }

signals:
    void signalStateChange(int blockSize, int sampleRate);
    void signalDeviceReset();
    void signalNewDevice();
    void signalRemovedDevice();
    void signalSampleRateMessage(TAccepted verdict, int sampleRate);
    void signalAudioConnectionsConfigApplied();

private:
    TTolvexSystem* m_system;
};

// The facade of the running device system; null without one.
TTolvexFacade* TolvexFacade();
// ensureActiveAudioDevice of the facade; false without one.
bool EnsureActiveAudioDevice();
// The device list (nothing selected); the audio connections dialog keeps it
// as the cached list.
QList<TTolvexDevice> GetTolvexDeviceList(const TTolvexDevice& deviceToLoad);
