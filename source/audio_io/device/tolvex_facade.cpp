#include "source/audio_io/device/tolvex_facade.h"

#include "foundation/logging/log_categories.h"
#include "foundation/logging/log_switches.h"
#include "foundation/system/run_mode.h"
#include "source/audio_io/device/tolvex_system.h"

TTolvexFacade::TTolvexFacade(TTolvexSystem* system)
    : m_system(system)
{
    // Same thread: each system emission reaches the facade's listeners at once.
    connect(system, &TTolvexSystem::signalStateChange, this, &TTolvexFacade::signalStateChange);
    connect(system, &TTolvexSystem::signalAudioConnectionsConfigApplied, this,
            &TTolvexFacade::signalAudioConnectionsConfigApplied);
    connect(system, &TTolvexSystem::signalDeviceReset, this, &TTolvexFacade::signalDeviceReset);
    connect(system, &TTolvexSystem::signalNewDevice, this, &TTolvexFacade::signalNewDevice);
    connect(system, &TTolvexSystem::signalRemovedDevice, this, &TTolvexFacade::signalRemovedDevice);
    connect(system, &TTolvexSystem::signalSampleRateMessage, this, &TTolvexFacade::signalSampleRateMessage);
}

TTolvexFacade::~TTolvexFacade() = default;

bool TTolvexFacade::ensureDeviceManagerIsCreated()
{
    qCInfo(LogAudioConnections) << "TTolvexFacade::ensureDeviceManagerIsCreated";
    return m_system->ensureDeviceManagerIsCreated();
}

void TTolvexFacade::destroy()
{
    qCInfo(LogAudioConnections) << "TTolvexFacade::destroy";
    m_system->destroy();
}

bool TTolvexFacade::startProcessCallback(bool lowLevel)
{
    qCInfo(LogAudioStreaming) << "TTolvexFacade::startProcessCallback";
    return m_system->startTolvexProcessCallback(lowLevel);
}

void TTolvexFacade::stopProcessCallback(bool lowLevel)
{
    qCInfo(LogAudioStreaming) << "TTolvexFacade::stopProcessCallback";
    m_system->stopTolvexProcessCallback(lowLevel);
}

int TTolvexFacade::warmUpDevice()
{
    qCInfo(LogAudioStreaming) << "TTolvexFacade::warmUpDevice";
    return m_system->warmUpDevice();
}

bool TTolvexFacade::canSampleRate(int rate)
{
    qCInfo(LogAudioStreaming).noquote() << QStringLiteral("TTolvexFacade::canSampleRate: %1").arg(rate);
    return m_system->canSampleRate(rate);
}

bool TTolvexFacade::setTolvexSampleRate(int rate)
{
    qCInfo(LogAudioStreaming).noquote() << QStringLiteral("TTolvexFacade::setTolvexSampleRate: %1").arg(rate);
    return m_system->setTolvexSampleRate(rate);
}

int TTolvexFacade::activeSampleRate()
{
    qCInfo(LogAudioStreaming) << "TTolvexFacade::activeSampleRate";
    const int rate = m_system->activeSampleRate();
    qCInfo(LogAudioStreaming, "TTolvexFacade::activeSampleRate: %d", rate);
    return rate;
}

int TTolvexFacade::processingBlockSize()
{
    qCInfo(LogAudioStreaming) << "TTolvexFacade::processingBlockSize";
    const int blockSize = m_system->processingBlockSize();
    qCInfo(LogAudioStreaming, "TTolvexFacade::processingBlockSize: %d", blockSize);
    return blockSize;
}

void TTolvexFacade::Idle()
{
    // Called on every tick: logged only at the extreme diagnostics level.
    const TLogSwitches& switches = LogSwitches();
    if (switches.logging.load() && switches.diagExtreme.load())
        qCInfo(LogAudioStreaming) << "TTolvexFacade::Idle";
    m_system->Idle();
}

void TTolvexFacade::openControlPanel()
{
    qCInfo(LogAudioConnections) << "TTolvexFacade::openControlPanel";
    m_system->openControlPanel();
}

bool TTolvexFacade::replaceLoadedDevice(const TTolvexDevice& device)
{
    qCInfo(LogAudioConnections) << "TTolvexFacade::replaceLoadedDevice";
    return m_system->replaceLoadedDevice(device);
}

int TTolvexFacade::applyAudioConnectionsConfig(TAudioConnectionsConfig& config)
{
    return m_system->applyAudioConnectionsConfig(config);
}

void TTolvexFacade::releaseAudioDevice()
{
    qCInfo(LogAudioConnections) << "TTolvexFacade::releaseAudioDevice";
    m_system->releaseAudioDevice();
}

QList<TTolvexDevice> TTolvexFacade::updateTolvexDeviceList(TTolvexDevice* selected, const TTolvexDevice& deviceToLoad)
{
    qCInfo(LogAudioConnections) << "TTolvexFacade::updateTolvexDeviceList";
    return m_system->updateTolvexDeviceList(selected, deviceToLoad);
}

bool TTolvexFacade::ensureActiveAudioDevice()
{
    if (!IsRegularRun())
        return false;
    qCInfo(LogAudioConnections) << "TTolvexFacade::ensureActiveAudioDevice";
    return m_system->ensureActiveAudioDevice();
}

bool TTolvexFacade::suspend()
{
    qCInfo(LogAudioStreaming) << "TTolvexFacade::suspend";
    return m_system->suspend(true);
}

bool EnsureActiveAudioDevice()
{
    TTolvexFacade* facade = TolvexFacade();
    return facade != nullptr && facade->ensureActiveAudioDevice();
}

QList<TTolvexDevice> GetTolvexDeviceList(const TTolvexDevice& deviceToLoad)
{
    TTolvexFacade* facade = TolvexFacade();
    if (facade == nullptr)
        return {};
    TTolvexDevice selected;
    return facade->updateTolvexDeviceList(&selected, deviceToLoad);
}
