#include "source/audio_io/device/tolvex_system.h"

#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/system/elapsed_time.h"
#include "source/audio_engine/audio_engine.h"
#include "source/audio_engine/transport/realtime_process_timer.h"
#include "source/audio_io/audio_device_mediator.h"
#include "source/audio_io/device/device_host_services.h"
#include "source/audio_io/device/device_layer_host.h"
#include "source/audio_io/device/tolvex_processor.h"
#include "source/audio_io/streaming/output_audio_stream.h"
#include "source/audio_io/streaming/patch_bay.h"

#include <QtCore/QThread>

#include <algorithm>
#include <chrono>

using namespace Halvorn;
using namespace Halvorn::Tolvex;

namespace {

std::atomic<TTolvexSystem*> systemInstance{nullptr};
std::atomic<TTolvexFacade*> facadeInstance{nullptr};
std::atomic<int64_t> lastPortActivation{0};

// Unloading waits until a device was loaded this long (some drivers crash otherwise).
constexpr int64_t kMinimumLoadTimeMs = 100;
constexpr int64_t kMinimumLoadTimeSonicCoreMs = 500;

// While the wait cursor shows (device loading may take seconds).
class TScopedDeviceWaitCursor
{
public:
    TScopedDeviceWaitCursor() { DeviceLayerHost().setWaitCursor(true); }
    ~TScopedDeviceWaitCursor() { DeviceLayerHost().setWaitCursor(false); }
    TScopedDeviceWaitCursor(const TScopedDeviceWaitCursor&) = delete;
    TScopedDeviceWaitCursor& operator=(const TScopedDeviceWaitCursor&) = delete;
};

// Collects the failure text the library gives for a device.
class TStringResult final : public IStringResult
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (obj == nullptr)
            return E_INVALIDARG;
        if (SameUid(iid, IStringResult::iid) || SameUid(iid, FUnknown::iid)) {
            *obj = static_cast<IStringResult*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void setText(const char8* text) override { this->text = text ? QByteArray(text) : QByteArray(); }

    QByteArray text;
};

const TAudioConnectionsConfig& ConfigOrDefaults()
{
    static const std::unique_ptr<TAudioConnectionsConfig> defaults = TAudioConnectionsConfig::createDefault();
    const TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig();
    return config ? *config : *defaults;
}

bool BusHasPort(const TChannelPortMap& ports, int32_t port)
{
    return ports.containsPort(int16_t(port));
}

} // namespace

TTolvexSystem* TolvexSystem()
{
    return systemInstance.load(std::memory_order_acquire);
}

TTolvexFacade* TolvexFacade()
{
    return facadeInstance.load(std::memory_order_acquire);
}

int64_t LastPortActivationTime()
{
    return lastPortActivation.load();
}

TTolvexSystem::TTolvexSystem(QObject* parent)
    : QObject(parent)
    , m_facade(this)
{
    RegisterSampleRateVerdictType();
    systemInstance.store(this, std::memory_order_release);
    facadeInstance.store(&m_facade, std::memory_order_release);
}

TTolvexSystem::~TTolvexSystem()
{
    facadeInstance.store(nullptr, std::memory_order_release);
    destroy();
    if (TDeviceMessenger* messenger = HostMessenger())
        messenger->remove(this);
    TTolvexSystem* self = this;
    systemInstance.compare_exchange_strong(self, nullptr);
}

// ---------------------------------------------------------------------------
// Library and device manager

bool TTolvexSystem::ensureDeviceManagerIsCreated()
{
    if (m_created)
        return true;
    TTolvexProcessor* processor = TolvexProcessor();
    TTolvexLibrary::TConnections connections;
    connections.hostClasses = HostClassesObject();
    connections.receiver = this;
    connections.processor = processor;
    if (!m_library.load(TTolvexLibrary::defaultPath(), connections)) {
        qCInfo(LogAudioConnections).noquote() << "ensureDeviceManagerIsCreated:" << m_library.errorText();
        return false;
    }
    if (processor != nullptr)
        processor->setDeviceManager(m_library.deviceManager());
    m_shuttingDown.store(0);
    m_created = true;
    return m_created;
}

void TTolvexSystem::destroy()
{
    if (!m_created)
        return;
    RemoveAllDevices();
    if (m_library.deviceManager() != nullptr) {
        m_shuttingDown.exchange(1);
        if (TTolvexProcessor* processor = TolvexProcessor(); processor && processor->deviceManager() == deviceManager())
            processor->setDeviceManager(nullptr);
        GlobalOutputAudioStream().setDeviceManager(nullptr);
    }
    // Terminates and releases the manager, releases the factory, runs "ExitDll" and unloads.
    m_library.unload();
    m_created = false;
}

bool TTolvexSystem::isStarted() const
{
    IDeviceManager* manager = deviceManager();
    return manager != nullptr && manager->isStarted();
}

void TTolvexSystem::Idle()
{
    if (!m_created || m_shuttingDown.load() != 0)
        return;
    if (TDeviceMessenger* messenger = HostMessenger())
        messenger->deliverPending();
}

// ---------------------------------------------------------------------------
// Processing

bool TTolvexSystem::startTolvexProcessCallback(bool lowLevel)
{
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr)
        return false;
    if (lowLevel)
        return manager->start() == S_OK;
    return startTolvexProcessCallbackEx();
}

bool TTolvexSystem::stopTolvexProcessCallback(bool lowLevel)
{
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr)
        return false;
    if (lowLevel) {
        const tresult status = manager->stop(true);
        if (status == S_OK)
            Idle();
        return status == S_OK;
    }
    return StopEngineEx(false);
}

bool TTolvexSystem::startTolvexProcessCallbackEx()
{
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr)
        return false;
    if (manager->isStarted()) {
        qCInfo(LogAudioStreaming) << "m_deviceManager->isStarted already TRUE";
        return true;
    }
    GlobalOutputAudioStream().setDeviceManager(manager);
    TTolvexProcessor* processor = TolvexProcessor();
    if (processor != nullptr)
        processor->doBeforeLaunchingThread();
    const tresult status = manager->start();
    qCInfo(LogAudioStreaming, "startTolvexProcessCallbackEx m_deviceManager->start() %d", int(status == S_OK));
    if (status != S_OK || !manager->isStarted())
        return false;
    qCInfo(LogAudioStreaming) << "Tolvex is now STARTED";
    afterProcessHasJustStarted();
    qCInfo(LogAudioStreaming) << "setFlagClientReadyToProcess TRUE";
    if (processor != nullptr)
        processor->setClientReadyToProcess(true);
    return true;
}

void TTolvexSystem::afterProcessHasJustStarted()
{
    qCInfo(LogAudioStreaming) << "TTolvexSystem::afterProcessHasJustStarted 1";
    m_processStarted = true;
    Idle();
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr)
        return;
    const int32_t blockSize = manager->getBlockSize();
    IDevice* device = firstLoadedDevice();
    if (device == nullptr)
        return;
    qCInfo(LogAudioStreaming) << "TTolvexSystem::afterProcessHasJustStarted 2";
    const bool justApplied = std::exchange(m_configApplied, false);
    int32_t sampleRate = int32_t(manager->getSampleRate());
    if (sampleRate < 1) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("afterProcessHasJustStarted", __LINE__);
            qCWarning(LogNoGoZone) << "Zero Sample Rate";
        }
        sampleRate = 44100;
    }
    const TAudioConnectionsConfig& config = ConfigOrDefaults();
    TOutputAudioStream& stream = GlobalOutputAudioStream();
    stream.setMainBusPorts(config.mainPlaybackBusPorts());
    GlobalPatchBay().configure(config, sampleRate);
    const TStreamingBlockLayout layout = config.streamingBlockLayout(sampleRate, blockSize);
    stream.prepareStreaming(device, blockSize, sampleRate, layout, config.externalFxSendPorts(), justApplied);
    Transport::RealtimeProcessTimer::global().setSampleRate(double(sampleRate));
    qCInfo(LogAudioStreaming) << "TTolvexSystem::afterProcessHasJustStarted 3";
    if (TTolvexProcessor* processor = TolvexProcessor(); processor && sampleRate > 0) {
        const std::chrono::nanoseconds expected(int64_t(double(blockSize) / double(sampleRate) * 1e9));
        processor->durationChannel().setReference(expected);
        processor->intervalChannel().setReference(expected);
    }
    qCInfo(LogAudioStreaming, "TTolvexSystem::signalStateChange %d / %d", blockSize, sampleRate);
    emit signalStateChange(blockSize, sampleRate);
}

bool TTolvexSystem::internalStop()
{
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr)
        return false;
    if (!manager->isStarted())
        return true;
    qCInfo(LogAudioStreaming) << "stopTolvexProcessCallback setFlagClientReadyToProcess FALSE";
    if (TTolvexProcessor* processor = TolvexProcessor())
        processor->setClientReadyToProcess(false);
    const tresult status = manager->stop(true);
    Idle();
    qCInfo(LogAudioStreaming, "TTolvexSystem::signalStateChange %d / %d", 0, 0);
    emit signalStateChange(0, 0);
    qCInfo(LogAudioStreaming, "stopTolvexProcessCallback m_deviceManager->stop() -> %d", int(status == S_OK));
    return status == S_OK;
}

bool TTolvexSystem::StopEngineEx(bool removeDevices)
{
    TScopedLogMarker marker(LogAudioStreaming(), "StopEngineEx");
    internalStop();
    if (removeDevices) {
        qCInfo(LogAudioStreaming) << "Remove Devices";
        return RemoveAllDevices();
    }
    return true;
}

bool TTolvexSystem::RemoveAllDevices()
{
    qCInfo(LogAudioStreaming) << "RemoveAllDevices";
    internalStop();
    while (!m_loadedDevices.empty())
        unloadDevice(m_loadedDevices.front().device);
    return true;
}

void TTolvexSystem::releaseAudioDevice()
{
    StopEngineEx(true);
}

int TTolvexSystem::warmUpDevice()
{
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr)
        return 0;
    if (m_processStarted)
        return 2;
    const bool started = manager->isStarted();
    if (!m_deviceChanged) {
        if (!started) {
            m_deviceChanged = false;
            qCInfo(LogAudioStreaming) << "warmUpDevice m_deviceManager->start()";
            manager->start();
            m_warmUpDeadline = double(ElapsedNanoseconds() + 1000000000) / 1e9;
            return 1;
        }
        if (m_warmUpDeadline == 0.0)
            return 0;
        if (double(ElapsedNanoseconds()) < m_warmUpDeadline * 1e9)
            return 1;
        qCInfo(LogAudioStreaming) << "warmUpDevice 2 m_deviceManager->stop()";
        manager->stop(false);
        Idle();
        return 2;
    }
    if (!started || !(m_warmUpDeadline > 0.0))
        return 2;
    qCInfo(LogAudioStreaming) << "warmUpDevice 1 m_deviceManager->stop()";
    manager->stop(false);
    Idle();
    return 2;
}

bool TTolvexSystem::canSampleRate(int rate)
{
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr)
        return false;
    const bool supported = manager->isSampleRateSupported(double(rate));
    qCInfo(LogAudioStreaming, "m_deviceManager->isSampleRateSupported %d -> %d", rate, int(supported));
    return supported;
}

bool TTolvexSystem::setTolvexSampleRate(int rate)
{
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr)
        return false;
    qCInfo(LogAudioStreaming, "will call m_deviceManager->setSampleRate %d", rate);
    const tresult status = manager->setSampleRate(double(rate));
    qCInfo(LogAudioStreaming, "result -> %d", int(status));
    return status == S_OK;
}

int TTolvexSystem::activeSampleRate()
{
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr)
        return 0;
    const int rate = int(manager->getSampleRate());
    qCInfo(LogAudioStreaming, "m_deviceManager->getSampleRate %d", rate);
    return rate;
}

int TTolvexSystem::processingBlockSize()
{
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr)
        return 0;
    const int blockSize = manager->getBlockSize();
    qCInfo(LogAudioStreaming, "m_deviceManager->getBlockSize %d", blockSize);
    return blockSize;
}

void TTolvexSystem::openControlPanel()
{
    IDevice* device = firstLoadedDevice();
    if (device == nullptr)
        return;
    try {
        device->openControlPanel();
    } catch (...) {
        qCWarning(LogAudioStreaming) << "Crash in openControlPanel";
    }
}

bool TTolvexSystem::suspend(bool on)
{
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr) {
        qCWarning(LogAudioStreaming) << "suspend: no deviceManager";
        return false;
    }
    qCInfo(LogAudioStreaming, "will call suspend: %d", int(on));
    qCInfo(LogAudioStreaming, "before the call: isStarted: %d", int(manager->isStarted()));
    if (on && !manager->isStarted())
        return true;
    if (manager->suspend(on) != S_OK) {
        qCWarning(LogAudioStreaming, "m_deviceManager->suspend -> FAILED (arg: %d)", int(on));
        return false;
    }
    m_suspended = on;
    qCInfo(LogAudioStreaming, "after device suspend call: isStarted: %d", int(manager->isStarted()));
    return true;
}

// ---------------------------------------------------------------------------
// Configuration

int TTolvexSystem::applyAudioConnectionsConfig(TAudioConnectionsConfig& config)
{
    TScopedLogMarker marker(LogAudioConnections(), "TTolvexSystem::applyAudioConnectionsConfig");
    if (LogAudioConnections().isInfoEnabled())
        config.dumpToLog();
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr)
        return 1;

    // A changed routing loads the device afresh.
    for (const TLoadedDevice& loaded : m_loadedDevices) {
        if (loaded.id == config.outputDeviceId && (!m_appliedConfig || m_appliedConfig->routingDiffers(config))) {
            unloadDevice(loaded.device);
            break;
        }
    }
    IDevice* device = ensureDeviceLoaded(config.outputDeviceId, config.outputDeviceName);
    if (device == nullptr) {
        SetDeviceListDirty(true);
        return 1;
    }
    if (BuildDefaultRecordingBuses(config, device)) {
        if (IAudioConnectionsPresetStore* store = AudioConnectionsPresetStore())
            store->saveUnderDefaultName(config);
    }

    const int32_t inputs = std::max<int32_t>(device->countPorts(kInput), 0) & 0xFFFF;
    qCInfo(LogAudioConnections, "Num Input Ports #%d", inputs);
    int32_t activeInputs = 0;
    for (int32_t i = 0; i < inputs; ++i) {
        bool active = false;
        for (const auto& [id, bus] : config.recordingBuses) {
            if (BusHasPort(bus.ports, i)) {
                active = true;
                qCInfo(LogAudioConnections, "Activate Record Port #%d", i);
                break;
            }
        }
        if (!active) {
            for (const auto& [id, bus] : config.externalFxBuses) {
                if (BusHasPort(bus.returns, i)) {
                    active = true;
                    qCInfo(LogAudioConnections, "Activate Fx-Return Port #%d", i);
                    break;
                }
            }
        }
        if (IPort* port = device->getPort(kInput, i)) {
            if (port->isActive() != active)
                port->setActive(active);
        }
        activeInputs += active ? 1 : 0;
    }

    const int32_t outputs = std::max<int32_t>(device->countPorts(kOutput), 0) & 0xFFFF;
    qCInfo(LogAudioConnections, "Num Output Ports #%d", outputs);
    int32_t activeOutputs = 0;
    for (int32_t i = 0; i < outputs; ++i) {
        bool active = false;
        for (const auto& [id, bus] : config.playbackBuses) {
            if (BusHasPort(bus.ports, i)) {
                active = true;
                qCInfo(LogAudioConnections, "Activate Output Port #%d", i);
                break;
            }
        }
        if (!active) {
            for (const auto& [id, bus] : config.externalFxBuses) {
                if (BusHasPort(bus.sends, i)) {
                    active = true;
                    qCInfo(LogAudioConnections, "Activate Fx-Send Port #%d", i);
                    break;
                }
            }
        }
        if (IPort* port = device->getPort(kOutput, i)) {
            if (port->isActive() != active)
                port->setActive(active);
        }
        activeOutputs += active ? 1 : 0;
    }
    if (outputs > 0 && activeOutputs < 2)
        return 2;
    if (inputs > 0 && activeInputs == 0)
        return 3;

    const tresult status = manager->performPortActivations();
    qCInfo(LogAudioConnections, "m_deviceManager->performPortActivations() -> %d", int(status == S_OK));
    Idle();
    lastPortActivation.store(ElapsedNanoseconds());
    m_configApplied = true;
    emit signalAudioConnectionsConfigApplied();
    DeviceLayerHost().audioConnectionsConfigUpdated();
    m_appliedConfig = config.clone();
    return 0;
}

bool TTolvexSystem::ensureActiveAudioDevice()
{
    TScopedLogMarker marker(LogAudioConnections(), "TTolvexSystem::ensureActiveAudioDevice");
    TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig();
    if (config == nullptr) {
        qCWarning(LogAudioConnections) << "ensureActiveAudioDevice: no audio connections configuration";
        return false;
    }
    if (!NoExchangeStartupSwitch() && config->releaseDriverPolicy == 2 && m_suspended) {
        qCInfo(LogAsioSharing) << "Korvane: ASIO driver request to Sequencer";
        const int32_t answer = DeviceLayerHost().requestAsioDriver(config->outputDeviceName);
        qCInfo(LogAsioSharing, "Korvane: ASIO driver request was %s successful.", answer != 0 ? "NOT" : "");
    }
    if (config->outputDeviceId.isEmpty())
        chooseDefaultDevice();

    bool success = false;
    if (firstLoadedDevice() != nullptr && !config->playbackBuses.isEmpty() && !config->recordingBuses.isEmpty()) {
        success = true;
    } else {
        int result = applyAudioConnectionsConfig(*config);
        if (result == 2 || result == 3) {
            if (result == 2)
                config->resetMainPlaybackBus();
            else
                config->resetMainRecordingBus();
            result = applyAudioConnectionsConfig(*config);
        }
        if (result != 0) {
            chooseDefaultDevice();
            result = applyAudioConnectionsConfig(*config);
        }
        success = result == 0;
    }
    if (m_suspended)
        suspend(false);
    return success;
}

// ---------------------------------------------------------------------------
// Devices

IDevice* TTolvexSystem::loadDevice(const QByteArray& id, const QString& name, bool* wasAlreadyLoaded)
{
    if (wasAlreadyLoaded)
        *wasAlreadyLoaded = false;
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr || id.contains("DirectX"))
        return nullptr;
    for (const TLoadedDevice& loaded : m_loadedDevices) {
        if (loaded.id == id) {
            if (wasAlreadyLoaded)
                *wasAlreadyLoaded = true;
            qCInfo(LogAudioConnections).noquote() << QStringLiteral("Loading device: %1 ...was already loaded.").arg(name);
            return loaded.device;
        }
    }
    while (!m_loadedDevices.empty())
        unloadDevice(m_loadedDevices.front().device);

    qCInfo(LogAudioConnections).noquote() << QStringLiteral("Will load device: %1 / %2").arg(name, QString::fromUtf8(id));
    TStringResult result;
    IDevice* device = nullptr;
    {
        TScopedDeviceWaitCursor waitCursor;
        device = manager->loadDevice(id.constData(), &result);
    }
    clearDeviceState();
    if (device == nullptr) {
        qCInfo(LogAudioConnections).noquote() << "Loading device FAILED:" << name << QString::fromUtf8(result.text);
        return nullptr;
    }
    // The library handed over one reference: the record keeps it.
    qCInfo(LogAudioConnections).noquote() << QStringLiteral("Loaded device: %1 / %2").arg(name, QString::fromUtf8(id));
    m_loadedDevices.push_back(TLoadedDevice{id, name, device, ElapsedMilliseconds()});
    refreshCachedPortNames();
    return device;
}

bool TTolvexSystem::unloadDevice(IDevice* device)
{
    if (device == nullptr)
        return false;
    QString name = QStringLiteral("??? not found!");
    int64_t loadTime = -1;
    const auto found = std::find_if(m_loadedDevices.begin(), m_loadedDevices.end(),
                                    [device](const TLoadedDevice& loaded) { return loaded.device == device; });
    if (found != m_loadedDevices.end()) {
        name = found->name;
        loadTime = found->loadTime;
        m_loadedDevices.erase(found);
    }
    qCInfo(LogAudioConnections).noquote() << "Will unload device:" << name;
    qCInfo(LogAudioConnections) << "Num remaining devices still loaded:" << int(m_loadedDevices.size());
    if (loadTime >= 0) {
        const int64_t held = ElapsedMilliseconds() - loadTime;
        if (held > 0)
            qCInfo(LogAudioConnections, "Device was loaded during %d ms", int(held));
        const int64_t minimum = name.contains(QLatin1String("Sonic Core"), Qt::CaseInsensitive) ? kMinimumLoadTimeSonicCoreMs
                                                                                                 : kMinimumLoadTimeMs;
        if (held < minimum) {
            qCInfo(LogAudioConnections, "Waiting %d ms", int(minimum - held));
            QThread::msleep(unsigned(minimum - std::max<int64_t>(held, 0)));
        }
    }
    IDeviceManager* manager = deviceManager();
    if (m_suspended || manager == nullptr) {
        Idle();
        device->release();
        return true;
    }
    const tresult status = manager->unloadDevice(device);
    Idle();
    device->release();
    if (status != S_OK) {
        qCWarning(LogAudioConnections, "Unloaded device FAILED: %s (err code: %d)", qPrintable(name), int(status));
        return false;
    }
    qCInfo(LogAudioConnections).noquote() << "Unloaded device:" << name;
    return true;
}

IDevice* TTolvexSystem::ensureDeviceLoaded(const QByteArray& id, const QString& name)
{
    if (deviceManager() == nullptr)
        return nullptr;
    QByteArray previousId;
    QString previousName;
    if (IDevice* loaded = firstLoadedDevice()) {
        if (m_loadedDevices.front().id == id)
            return loaded;
        previousId = m_loadedDevices.front().id;
        previousName = m_loadedDevices.front().name;
        if (!unloadDevice(loaded))
            return nullptr;
    }
    if (id.isEmpty())
        return nullptr;
    IDevice* device = nullptr;
    {
        TScopedDeviceWaitCursor waitCursor;
        device = loadDevice(id, name);
    }
    if (device != nullptr) {
        if (device->countPorts(kInput) > 0 || device->countPorts(kOutput) > 0)
            return device;
        unloadDevice(device);
    }
    if (previousId.isEmpty())
        return nullptr;
    TScopedDeviceWaitCursor waitCursor;
    return loadDevice(previousId, previousName);
}

bool TTolvexSystem::replaceLoadedDevice(const TTolvexDevice& device)
{
    return loadDevice(device.deviceId, device.name) != nullptr;
}

void TTolvexSystem::clearDeviceState()
{
    m_processStarted = false;
    m_deviceChanged = false;
    m_warmUpDeadline = 0.0;
}

void TTolvexSystem::refreshCachedPortNames()
{
    QList<TTolvexDevice> devices = KnownTolvexDevices();
    bool changed = false;
    for (const TLoadedDevice& loaded : m_loadedDevices) {
        for (TTolvexDevice& cached : devices) {
            if (cached.deviceId == loaded.id) {
                FillTolvexDevice(cached, loaded.device);
                changed = true;
                break;
            }
        }
    }
    if (changed)
        SetKnownTolvexDevices(devices);
}

void TTolvexSystem::forgetLoadedDevices()
{
    // The library has gone away with them: only the references are given back.
    for (TLoadedDevice& loaded : m_loadedDevices)
        loaded.device->release();
    m_loadedDevices.clear();
}

QList<TTolvexDevice> TTolvexSystem::updateTolvexDeviceList(TTolvexDevice* selected, const TTolvexDevice& deviceToLoad)
{
    TScopedLogMarker marker(LogAudioConnections(), "TTolvexSystem::updateTolvexDeviceList");
    IDeviceManager* manager = deviceManager();
    if (manager == nullptr)
        return {};
    bool rebuild = false;
    if (DeviceListDirty()) {
        SetDeviceListDirty(false);
        rebuild = true;
    } else if (KnownTolvexDevices().isEmpty()) {
        rebuild = true;
    } else if (!DeviceCacheVerified()) {
        SetDeviceCacheVerified(true);
        const int32 registered = manager->countRegisteredDevices();
        rebuild = registered <= 0;
        for (int32 i = 0; i < registered && !rebuild; ++i) {
            const char8* idText = manager->getDeviceId(i);
            const char16* nameText = manager->getDeviceName(i);
            const QByteArray id = idText ? QByteArray(idText) : QByteArray();
            if (id.contains("DirectX"))
                continue;
            const QString name = nameText ? QString::fromUtf16(nameText) : QString();
            const TTolvexDevice* cached = FindKnownDevice(id);
            rebuild = cached == nullptr || cached->name != name;
        }
    }
    if (!rebuild) {
        if (selected)
            *selected = ChosenTolvexDevice();
        const TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig();
        const TTolvexDevice& chosen = ChosenTolvexDevice();
        if (config && config->outputDeviceId == chosen.deviceId && config->outputDeviceName == chosen.name) {
            const TPlaybackBus* playback = config->playbackBuses.find(kMainPlaybackBusId);
            const TRecordingBus* recording = config->recordingBuses.find(kMainRecordingBusId);
            if (playback && !playback->ports.isEmpty() && recording && !recording->ports.isEmpty())
                startTolvexProcessCallbackEx();
        }
        return KnownTolvexDevices();
    }

    SetKnownTolvexDevices({});
    releaseAudioDevice();
    const int32 count = manager->countRegisteredDevices();
    qCInfo(LogAudioConnections, "m_deviceManager->countRegisteredDevices -> %d", int(count));
    QList<TTolvexDevice> devices;
    for (int32 i = 0; i < count; ++i) {
        const char8* idText = manager->getDeviceId(i);
        const char16* nameText = manager->getDeviceName(i);
        TTolvexDevice record;
        record.deviceId = idText ? QByteArray(idText) : QByteArray();
        record.name = nameText ? QString::fromUtf16(nameText) : QString();
        if (record.deviceId.contains("DirectX"))
            continue;
        qCInfo(LogAudioConnections).noquote()
            << QStringLiteral("m_deviceManager->getDeviceName / id -> %1 / %2").arg(record.name, QString::fromUtf8(record.deviceId));
        bool wasLoaded = false;
        IDevice* device = loadDevice(record.deviceId, record.name, &wasLoaded);
        if (device == nullptr) {
            qCInfo(LogAudioConnections).noquote() << "Device not loaded:" << record.name;
            continue;
        }
        const QPair<int32_t, int32_t> ports = FillTolvexDevice(record, device);
        const bool hasPorts = ports.first > 0 || ports.second > 0;
        if (!hasPorts)
            qCInfo(LogAudioConnections).noquote() << "Device not connected:" << record.name;
        if (!(wasLoaded && hasPorts))
            unloadDevice(device);
        if (hasPorts) {
            qCInfo(LogAudioConnections).noquote() << "Adding device:" << record.name;
            devices.append(record);
        }
    }
    if (const TTolvexDevice* choice = PreferredDevice(devices)) {
        TTolvexDevice chosen;
        chosen.deviceId = choice->deviceId;
        chosen.name = choice->name;
        if (selected)
            *selected = chosen;
        SetChosenTolvexDevice(chosen);
    }
    if (!deviceToLoad.deviceId.isEmpty())
        loadDevice(deviceToLoad.deviceId, deviceToLoad.name);
    WriteDeviceCache(devices);
    startTolvexProcessCallbackEx();
    return devices;
}

void TTolvexSystem::chooseDefaultDevice()
{
    TTolvexDevice selected;
    SetKnownTolvexDevices(updateTolvexDeviceList(&selected, TTolvexDevice()));
    if (TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig())
        config->replaceMissingOutputDevice(selected);
}

// ---------------------------------------------------------------------------
// Messages

tresult TTolvexSystem::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return E_INVALIDARG;
    if (SameUid(iid, IMessageReceiver::iid) || SameUid(iid, FUnknown::iid)) {
        *obj = static_cast<IMessageReceiver*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

tresult TTolvexSystem::notify(IMessage* message)
{
    if (message == nullptr)
        return 1;
    const QByteArray id(message->getId());
    qCInfo(LogAudioConnections).noquote() << "MESS from Tolvex:" << id;
    qCInfo(LogSampleRate).noquote() << "MESS from Tolvex:" << id;
    int64 index = -1;
    if (message->getInt("deviceIndex", index) == S_OK && LogAudioConnections().isInfoEnabled()) {
        const QString name = index >= 0 && std::size_t(index) < m_loadedDevices.size() ? m_loadedDevices[std::size_t(index)].name
                                                                                        : QString();
        qCInfo(LogAudioConnections, "for device index: %d (%s)", int(index), qPrintable(name));
    }
    IDeviceManager* manager = deviceManager();
    auto rate = [manager] { return manager ? int(manager->getSampleRate()) : 0; };
    auto blockSize = [manager] { return manager ? int(manager->getBlockSize()) : 0; };
    auto bothLogs = [](const QString& text) {
        qCInfo(LogAudioConnections).noquote() << text;
        qCInfo(LogSampleRate).noquote() << text;
    };
    TAudioDeviceMediator* mediator = TheAudioDeviceMediator();
    if (message->isId("tolvexStopped")) {
        if (mediator)
            mediator->triggerEmergencyStop();
    } else if (message->isId("sampleRateChanged")) {
        const int now = rate();
        bothLogs(QStringLiteral("kMsgSampleRateChanged -> sample rate: %1").arg(now));
        emit signalSampleRateMessage(TAccepted(TAccepted::ReportsRate), now);
        m_deviceChanged = true;
    } else if (message->isId("sampleRateChangeRejected")) {
        const int now = rate();
        bothLogs(QStringLiteral("kMsgSampleRateRejected -> sample rate: %1").arg(now));
        emit signalSampleRateMessage(TAccepted(TAccepted::Rejected), now);
    } else if (message->isId("blockSizeChanged")) {
        const int now = rate();
        bothLogs(QStringLiteral("kMsgBlockSizeChanged %1 Hz / %2 bytes").arg(now).arg(blockSize()));
        emit signalSampleRateMessage(TAccepted(TAccepted::ReportsRate), now);
        m_deviceChanged = true;
    } else if (message->isId("deviceWasReset")) {
        if (isStarted())
            internalStop();
        const int now = rate();
        bothLogs(QStringLiteral("kMsgDeviceWasReset %1 Hz / %2 bytes").arg(now).arg(blockSize()));
        refreshCachedPortNames();
        emit signalDeviceReset();
        emit signalSampleRateMessage(TAccepted(TAccepted::ReportsRate), now);
        m_deviceChanged = true;
    } else if (message->isId("deviceWasRemoved")) {
        forgetLoadedDevices();
        SetDeviceListDirty(true);
        if (mediator)
            mediator->triggerEmergencyStop();
    } else if (message->isId("registeredDeviceArrived")) {
        SetDeviceListDirty(true);
        const int now = rate();
        bothLogs(QStringLiteral("kMsgRegisteredDeviceArrived -> sample rate: %1").arg(now));
        emit signalNewDevice();
        emit signalSampleRateMessage(TAccepted(TAccepted::ReportsRate), now);
        m_deviceChanged = true;
    } else if (message->isId("registeredDeviceRemoved")) {
        SetDeviceListDirty(true);
        emit signalRemovedDevice();
    }
    // "resyncRequested", "latencyChanged", "dropoutDetected", "overloadDetected",
    // "deviceRestartFailed", "mmcssProAudioActivated" and others: nothing.
    return 1;
}

void OptionallyReleaseAudioDeviceIfKorvaneNotActive()
{
    IDeviceLayerHost& host = DeviceLayerHost();
    const TAudioConnectionsConfig* config = CurrentAudioConnectionsConfig();
    TTolvexFacade* facade = TolvexFacade();
    if (host.isQuitting() || config == nullptr || facade == nullptr || config->releaseDriverPolicy != 1
        || host.isAudioDeviceInUse() || IsPlaybackQueueStreaming())
        return;
    TScopedLogMarker marker(LogAudioStreaming(), "Releasing Audio Device because of mode 'when Korvane is not active'");
    SuspendPlaybackQueue();
    PumpEventLoop(nullptr, 10);
    facade->suspend();
}
