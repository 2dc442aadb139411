#include "source/audio_io/device_library/library_device.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace TolvexLibrary {

int64_t MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void PrepareDriverThread()
{
    pthread_setname_np(pthread_self(), "Tolvex Thread");
    sched_param parameters {};
    parameters.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
    // Without the right to real-time scheduling the thread keeps its class.
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
}

bool IsStandardSampleRate(double rate)
{
    static constexpr double kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000,
                                        64000, 88200, 96000, 176400, 192000, 352800, 384000};
    for (const double standard : kRates) {
        if (rate == standard)
            return true;
    }
    return false;
}

// Buffers

TLibraryBuffer::~TLibraryBuffer()
{
    free();
}

double* TLibraryBuffer::allocate(int32 /*channels*/, int32 frames)
{
    if (frames <= 0) {
        free();
        return nullptr;
    }
    if (m_samples != nullptr && m_frames >= frames)
        return m_samples;
    free();
    const std::size_t bytes = (std::size_t(frames) * sizeof(double) + 63) / 64 * 64;
    m_samples = static_cast<double*>(std::aligned_alloc(64, bytes));
    if (m_samples == nullptr)
        return nullptr;
    std::memset(m_samples, 0, bytes);
    m_frames = frames;
    return m_samples;
}

void TLibraryBuffer::free()
{
    std::free(m_samples);
    m_samples = nullptr;
    m_frames = 0;
}

// Ports

TLibraryPort::TLibraryPort(int32_t direction, int32_t index, const std::u16string& name)
    : m_name(name)
    , m_direction(direction)
    , m_index(index)
{
}

tresult TLibraryPort::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return E_INVALIDARG;
    if (SameUid(iid, IPort::iid) || SameUid(iid, FUnknown::iid)) {
        *obj = static_cast<IPort*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

tresult TLibraryPort::setActive(bool active)
{
    m_wanted = active;
    return S_OK;
}

void TLibraryPort::applyActivation()
{
    if (m_wanted)
        m_buffer.allocate(1, kMaxBlockFrames);
    else
        m_buffer.free();
}

// Devices

TLibraryDevice::TLibraryDevice(IDeviceHost& host, std::string id, std::string name, int64_t registryIndex)
    : m_host(host)
    , m_id(std::move(id))
    , m_name(std::move(name))
    , m_registryIndex(registryIndex)
{
}

TLibraryDevice::~TLibraryDevice() = default;

tresult TLibraryDevice::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return E_INVALIDARG;
    if (SameUid(iid, IDevice::iid) || SameUid(iid, FUnknown::iid)) {
        addRef();
        *obj = static_cast<IDevice*>(this);
        return S_OK;
    }
    if (SameUid(iid, IDeviceTestControl::iid) && testControl() != nullptr) {
        addRef();
        *obj = testControl();
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

uint32 TLibraryDevice::addRef()
{
    return uint32(m_references.fetch_add(1) + 1);
}

uint32 TLibraryDevice::release()
{
    const int32_t left = m_references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return uint32(left);
}

int32 TLibraryDevice::countPorts(int32 direction)
{
    if (direction != kInput && direction != kOutput)
        return 0;
    return int32(ports(direction).size());
}

IPort* TLibraryDevice::getPort(int32 direction, int32 index)
{
    if (direction != kInput && direction != kOutput)
        return nullptr;
    std::vector<std::unique_ptr<TLibraryPort>>& list = ports(direction);
    if (index < 0 || std::size_t(index) >= list.size())
        return nullptr;
    return list[std::size_t(index)].get();
}

tresult TLibraryDevice::getLatencies(int32& input, int32& output)
{
    input = blockSize();
    output = blockSize();
    return S_OK;
}

tresult TLibraryDevice::getBlockSizeRange(int32& minimum, int32& maximum)
{
    minimum = 16;
    maximum = kMaxBlockFrames;
    return S_OK;
}

tresult TLibraryDevice::getClock(int32& source, float& ratio)
{
    source = 0;
    ratio = 1.0f;
    return S_OK;
}

TDeviceUid TLibraryDevice::getUid()
{
    // The id's bytes, cut or padded with zeros: stable across runs.
    TDeviceUid uid {};
    std::memcpy(uid.bytes, m_id.data(), std::min<std::size_t>(m_id.size(), sizeof uid.bytes));
    return uid;
}

bool TLibraryDevice::isSampleRateSupported(double rate) const
{
    return IsStandardSampleRate(rate);
}

tresult TLibraryDevice::suspend(bool suspend)
{
    if (suspend)
        stopDriver(true);
    return S_OK;
}

void TLibraryDevice::performPortActivations()
{
    for (auto& port : m_inputs)
        port->applyActivation();
    for (auto& port : m_outputs)
        port->applyActivation();
}

void TLibraryDevice::addPorts(int32_t direction, int32_t count, const std::u16string& prefix)
{
    std::vector<std::unique_ptr<TLibraryPort>>& list = ports(direction);
    for (int32_t i = 0; i < count; ++i) {
        std::u16string name = prefix;
        for (const char c : std::to_string(i + 1))
            name.push_back(char16_t(c));
        list.push_back(std::make_unique<TLibraryPort>(direction, int32_t(list.size()), name));
    }
}

} // namespace TolvexLibrary
