#include "source/audio_io/device_library/device_manager.h"

#include "platform/modules/host_context.h"
#include "source/audio_io/device_library/alsa_device.h"
#include "source/audio_io/device_library/jack_device.h"
#include "source/audio_io/device_library/null_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace TolvexLibrary {

namespace {

std::u16string Widen(const std::string& text)
{
    // UTF-8 to UTF-16, enough for the names the backends report.
    std::u16string wide;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t code = byte;
        int extra = 0;
        if (byte >= 0xF0) {
            code = byte & 0x07;
            extra = 3;
        } else if (byte >= 0xE0) {
            code = byte & 0x0F;
            extra = 2;
        } else if (byte >= 0xC0) {
            code = byte & 0x1F;
            extra = 1;
        }
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        if (code >= 0x10000) {
            code -= 0x10000;
            wide.push_back(char16_t(0xD800 + (code >> 10)));
            wide.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            wide.push_back(char16_t(code));
        }
    }
    return wide;
}

} // namespace

TBackendChoice BackendChoiceFromEnvironment()
{
    TBackendChoice choice;
    const char* list = std::getenv("KZ_AUDIO_BACKENDS");
    if (list == nullptr || *list == 0)
        return choice;
    const std::string text(list);
    choice.alsa = text.find("alsa") != std::string::npos;
    choice.jack = text.find("jack") != std::string::npos;
    return choice;
}

TDeviceManager::TDeviceManager()
    : m_control(*this)
{
}

TDeviceManager::~TDeviceManager()
{
    terminate();
}

tresult TDeviceManager::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return E_INVALIDARG;
    if (SameUid(iid, IDeviceManager::iid) || SameUid(iid, FUnknown::iid)) {
        addRef();
        *obj = static_cast<IDeviceManager*>(this);
        return S_OK;
    }
    if (SameUid(iid, IDeviceTestControl::iid)) {
        addRef();
        *obj = static_cast<IDeviceTestControl*>(&m_control);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

uint32 TDeviceManager::addRef()
{
    return uint32(m_references.fetch_add(1) + 1);
}

uint32 TDeviceManager::release()
{
    const int32_t left = m_references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return uint32(left);
}

tresult TDeviceManager::initialise(FUnknown* host)
{
    if (m_initialised)
        return S_OK;
    if (host != nullptr) {
        void* classes = nullptr;
        if (host->queryInterface(IHostClasses::iid.toTUID(), &classes) == S_OK && classes != nullptr) {
            auto* hostClasses = static_cast<IHostClasses*>(classes);
            FUnknown* messenger = nullptr;
            if (hostClasses->createHostClass(HostClassId::kMessenger.toTUID(), &messenger) == S_OK
                && messenger != nullptr) {
                void* answer = nullptr;
                if (messenger->queryInterface(IHostMessenger::iid.toTUID(), &answer) == S_OK && answer != nullptr) {
                    m_messenger = messenger;
                    m_messengerInterface = static_cast<IHostMessenger*>(answer);
                } else {
                    messenger->release();
                }
            }
            m_hostClasses = hostClasses; // keeps the reference of the query
        }
    }
    registerDevices();
    m_initialised = true;
    return S_OK;
}

tresult TDeviceManager::terminate()
{
    stop(true);
    while (!m_loaded.empty()) {
        TLibraryDevice* device = m_loaded.back();
        m_loaded.pop_back();
        device->release();
    }
    {
        std::lock_guard lock(m_messageMutex);
        if (m_messengerInterface != nullptr)
            m_messengerInterface->release();
        if (m_messenger != nullptr)
            m_messenger->release();
        if (m_hostClasses != nullptr)
            m_hostClasses->release();
        m_messengerInterface = nullptr;
        m_messenger = nullptr;
        m_hostClasses = nullptr;
    }
    m_registered.clear();
    m_initialised = false;
    return S_OK;
}

void TDeviceManager::registerDevices()
{
    m_registered.clear();
    TRegisteredDevice null;
    null.id = "null";
    null.name = "Null Device";
    null.backend = TRegisteredDevice::EBackend::Null;
    m_registered.push_back(null);
    TRegisteredDevice loopback;
    loopback.id = "loopback";
    loopback.name = "Loopback Device";
    loopback.backend = TRegisteredDevice::EBackend::Loopback;
    m_registered.push_back(loopback);
    const TBackendChoice choice = BackendChoiceFromEnvironment();
    if (choice.jack)
        EnumerateJackDevices(m_registered);
    if (choice.alsa)
        EnumerateAlsaDevices(m_registered);
    for (TRegisteredDevice& entry : m_registered)
        entry.wideName = Widen(entry.name);
}

tresult TDeviceManager::start()
{
    TLibraryDevice* device = current();
    if (device == nullptr)
        return E_FAIL;
    if (m_started)
        return S_OK;
    if (!device->startDriver())
        return E_FAIL;
    m_started = true;
    m_suspended = false;
    return S_OK;
}

tresult TDeviceManager::stop(bool wait)
{
    if (!m_started)
        return S_OK;
    if (TLibraryDevice* device = current())
        device->stopDriver(wait);
    m_started = false;
    return S_OK;
}

bool TDeviceManager::isStarted()
{
    return m_started;
}

tresult TDeviceManager::suspend(bool suspend)
{
    if (suspend == m_suspended)
        return S_OK;
    TLibraryDevice* device = current();
    if (suspend) {
        if (device != nullptr && m_started)
            device->stopDriver(true);
    } else if (device != nullptr && m_started && !device->startDriver()) {
        return E_FAIL;
    }
    m_suspended = suspend;
    return S_OK;
}

int32 TDeviceManager::countRegisteredDevices()
{
    return int32(m_registered.size());
}

const char16* TDeviceManager::getDeviceName(int32 index)
{
    if (index < 0 || std::size_t(index) >= m_registered.size())
        return nullptr;
    return m_registered[std::size_t(index)].wideName.c_str();
}

const char8* TDeviceManager::getDeviceId(int32 index)
{
    if (index < 0 || std::size_t(index) >= m_registered.size())
        return nullptr;
    return m_registered[std::size_t(index)].id.c_str();
}

TLibraryDevice* TDeviceManager::createDevice(const TRegisteredDevice& entry, int64_t index)
{
    switch (entry.backend) {
    case TRegisteredDevice::EBackend::Null:
        return new TNullDevice(*this, entry.id, entry.name, index, false, m_preferredRate);
    case TRegisteredDevice::EBackend::Loopback:
        return new TNullDevice(*this, entry.id, entry.name, index, true, m_preferredRate);
    case TRegisteredDevice::EBackend::Alsa:
        return CreateAlsaDevice(*this, entry, index, m_preferredRate);
    case TRegisteredDevice::EBackend::Jack:
        return CreateJackDevice(*this, entry, index);
    }
    return nullptr;
}

IDevice* TDeviceManager::loadDevice(const char8* id, IStringResult* result)
{
    auto fail = [result](const char* text) -> IDevice* {
        if (result != nullptr)
            result->setText(text);
        return nullptr;
    };
    if (id == nullptr)
        return fail("no device id");
    for (TLibraryDevice* device : m_loaded) {
        if (device->id() == id) {
            device->addRef();
            return device;
        }
    }
    const auto entry = std::find_if(m_registered.begin(), m_registered.end(),
                                    [id](const TRegisteredDevice& registered) { return registered.id == id; });
    if (entry == m_registered.end())
        return fail("unknown device");
    TLibraryDevice* device = createDevice(*entry, int64_t(entry - m_registered.begin()));
    if (device == nullptr)
        return fail("the backend is not available");
    std::string error;
    if (!device->open(error)) {
        device->release();
        return fail(error.c_str());
    }
    if (m_started) {
        // A new device processes from now on; the old one stops.
        if (TLibraryDevice* old = current())
            old->stopDriver(true);
        m_started = false;
    }
    m_loaded.push_back(device); // the manager's reference
    device->addRef(); // the caller's
    return device;
}

tresult TDeviceManager::unloadDevice(IDevice* device)
{
    const auto found = std::find_if(m_loaded.begin(), m_loaded.end(),
                                    [device](TLibraryDevice* loaded) { return static_cast<IDevice*>(loaded) == device; });
    if (found == m_loaded.end())
        return E_INVALIDARG;
    TLibraryDevice* loaded = *found;
    if (loaded == current() && m_started) {
        loaded->stopDriver(true);
        m_started = false;
    }
    m_loaded.erase(found);
    loaded->release();
    return S_OK;
}

tresult TDeviceManager::performPortActivations()
{
    TLibraryDevice* device = current();
    if (device == nullptr)
        return E_FAIL;
    // Buffers change only while no callback runs.
    const bool running = m_started && device->isDriverRunning();
    if (running)
        device->stopDriver(true);
    device->performPortActivations();
    if (running && !device->startDriver())
        return E_FAIL;
    return S_OK;
}

tresult TDeviceManager::setProcessor(IProcessor* processor)
{
    if (m_started)
        return E_FAIL;
    m_processor.store(processor, std::memory_order_release);
    return S_OK;
}

tresult TDeviceManager::setHostOptions(int32 options)
{
    m_hostOptions = options;
    return S_OK;
}

tresult TDeviceManager::setMessageReceiver(IMessageReceiver* receiver)
{
    m_receiver.store(receiver, std::memory_order_release);
    return S_OK;
}

int32 TDeviceManager::getBlockSize()
{
    TLibraryDevice* device = current();
    return device ? device->blockSize() : 0;
}

bool TDeviceManager::isSampleRateSupported(double rate)
{
    TLibraryDevice* device = current();
    return device ? device->isSampleRateSupported(rate) : IsStandardSampleRate(rate);
}

double TDeviceManager::getSampleRate()
{
    TLibraryDevice* device = current();
    return device ? device->sampleRate() : m_preferredRate;
}

tresult TDeviceManager::setSampleRate(double rate)
{
    TLibraryDevice* device = current();
    if (device == nullptr) {
        if (!IsStandardSampleRate(rate))
            return E_INVALIDARG;
        m_preferredRate = rate;
        return S_OK;
    }
    const tresult status = device->requestSampleRate(rate);
    if (status == S_OK)
        m_preferredRate = rate;
    return status;
}

void TDeviceManager::postMessage(const char* id, int64_t deviceIndex)
{
    IMessageReceiver* receiver = m_receiver.load(std::memory_order_acquire);
    if (receiver == nullptr || (m_hostOptions & kHostDeliversMessages) == 0)
        return;
    std::lock_guard lock(m_messageMutex);
    // Without the host's messenger and messages nothing reaches the main thread.
    if (m_messengerInterface == nullptr || m_hostClasses == nullptr)
        return;
    FUnknown* object = nullptr;
    if (m_hostClasses->createHostClass(HostClassId::kMessage.toTUID(), &object) != S_OK || object == nullptr)
        return;
    void* writer = nullptr;
    void* message = nullptr;
    if (object->queryInterface(IMessageWriter::iid.toTUID(), &writer) == S_OK && writer != nullptr) {
        static_cast<IMessageWriter*>(writer)->setId(id);
        if (deviceIndex >= 0)
            static_cast<IMessageWriter*>(writer)->setInt("deviceIndex", deviceIndex);
        static_cast<IMessageWriter*>(writer)->release();
        if (object->queryInterface(IMessage::iid.toTUID(), &message) == S_OK && message != nullptr) {
            m_messengerInterface->post(receiver, static_cast<IMessage*>(message));
            static_cast<IMessage*>(message)->release();
        }
    }
    object->release();
}

void TDeviceManager::runProcessor(int64_t timeStamp, int64_t deviceTime)
{
    if (IProcessor* processor = m_processor.load(std::memory_order_acquire))
        processor->process(timeStamp, deviceTime);
}

// Test control

IDeviceTestControl* TDeviceManager::TControl::deviceControl()
{
    TLibraryDevice* device = m_manager.current();
    return device ? device->testControl() : nullptr;
}

tresult TDeviceManager::TControl::setManualClock(bool manual)
{
    IDeviceTestControl* control = deviceControl();
    return control ? control->setManualClock(manual) : kNotSupported;
}

int32 TDeviceManager::TControl::step(int32 blocks)
{
    IDeviceTestControl* control = deviceControl();
    return control ? control->step(blocks) : 0;
}

tresult TDeviceManager::TControl::injectFault(EDeviceFault fault, int64 value)
{
    IDeviceTestControl* control = deviceControl();
    return control ? control->injectFault(fault, value) : kNotSupported;
}

tresult TDeviceManager::TControl::setRateChangeBehaviour(ERateChangeBehaviour behaviour)
{
    IDeviceTestControl* control = deviceControl();
    return control ? control->setRateChangeBehaviour(behaviour) : kNotSupported;
}

int64 TDeviceManager::TControl::callbackCount()
{
    IDeviceTestControl* control = deviceControl();
    return control ? control->callbackCount() : 0;
}

} // namespace TolvexLibrary
