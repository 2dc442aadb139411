#pragma once

// The library's device manager: the list of registered devices of every
// backend, the loaded devices, the device that processes, and the way back
// to the program (its processor, its message receiver and the host's
// messenger).
//
// Which backends register devices is read once, from the environment
// variable KZ_AUDIO_BACKENDS: a comma-separated list of "null" (the null and
// loopback devices), "alsa" and "jack". Without it every backend is asked;
// the null and loopback devices are always there. Tests and CI set "null".
//
// Threads: every operation runs on the program's main thread; the devices'
// driver threads only call runProcessor and postMessage.

#include "platform/modules/host_context.h"
#include "source/audio_io/device_library/library_device.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace TolvexLibrary {

// One device a backend offers.
struct TRegisteredDevice
{
    enum class EBackend { Null, Loopback, Alsa, Jack };

    std::string id;
    std::string name;
    std::u16string wideName;
    EBackend backend = EBackend::Null;
    std::string address; // the backend's own name of the device ("hw:0,0")
};

// The backends asked by this run, from KZ_AUDIO_BACKENDS.
struct TBackendChoice
{
    bool alsa = true;
    bool jack = true;
};
TBackendChoice BackendChoiceFromEnvironment();

class TDeviceManager final : public IDeviceManager, public IDeviceHost
{
public:
    TDeviceManager();
    ~TDeviceManager();
    TDeviceManager(const TDeviceManager&) = delete;
    TDeviceManager& operator=(const TDeviceManager&) = delete;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult initialise(FUnknown* host) override;
    tresult terminate() override;
    tresult start() override;
    tresult stop(bool wait) override;
    bool isStarted() override;
    tresult suspend(bool suspend) override;
    int32 countRegisteredDevices() override;
    const char16* getDeviceName(int32 index) override;
    const char8* getDeviceId(int32 index) override;
    IDevice* loadDevice(const char8* id, IStringResult* result) override;
    tresult unloadDevice(IDevice* device) override;
    tresult performPortActivations() override;
    tresult setProcessor(IProcessor* processor) override;
    tresult setHostOptions(int32 options) override;
    tresult setMessageReceiver(IMessageReceiver* receiver) override;
    int32 getBlockSize() override;
    bool isSampleRateSupported(double rate) override;
    double getSampleRate() override;
    tresult setSampleRate(double rate) override;

    // IDeviceHost
    void postMessage(const char* id, int64_t deviceIndex) override;
    // real-time: no locks, no allocation
    void runProcessor(int64_t timeStamp, int64_t deviceTime) override;

private:
    // The device test control of the processing device, asked through the manager.
    class TControl final : public IDeviceTestControl
    {
    public:
        explicit TControl(TDeviceManager& manager)
            : m_manager(manager)
        {
        }
        tresult queryInterface(const TUID iid, void** obj) override { return m_manager.queryInterface(iid, obj); }
        uint32 addRef() override { return m_manager.addRef(); }
        uint32 release() override { return m_manager.release(); }
        tresult setManualClock(bool manual) override;
        int32 step(int32 blocks) override;
        tresult injectFault(EDeviceFault fault, int64 value) override;
        tresult setRateChangeBehaviour(ERateChangeBehaviour behaviour) override;
        int64 callbackCount() override;

    private:
        IDeviceTestControl* deviceControl();
        TDeviceManager& m_manager;
    };

    void registerDevices();
    TLibraryDevice* createDevice(const TRegisteredDevice& entry, int64_t index);
    // The device that processes: the last loaded one.
    TLibraryDevice* current() const { return m_loaded.empty() ? nullptr : m_loaded.back(); }

    TControl m_control;
    std::atomic<int32_t> m_references{1};
    std::vector<TRegisteredDevice> m_registered;
    std::vector<TLibraryDevice*> m_loaded; // one reference each
    IHostClasses* m_hostClasses = nullptr; // makes the messages; one reference
    FUnknown* m_messenger = nullptr; // IHostMessenger, one reference
    IHostMessenger* m_messengerInterface = nullptr;
    std::atomic<IMessageReceiver*> m_receiver{nullptr};
    std::atomic<IProcessor*> m_processor{nullptr};
    int32_t m_hostOptions = 0;
    double m_preferredRate = 44100.0;
    bool m_initialised = false;
    bool m_started = false;
    bool m_suspended = false;
    std::mutex m_messageMutex; // posting from driver threads and terminate
};

} // namespace TolvexLibrary
