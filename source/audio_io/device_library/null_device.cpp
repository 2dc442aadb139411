#include "source/audio_io/device_library/null_device.h"

#include <time.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace TolvexLibrary {

namespace {

void SleepUntil(int64_t deadline)
{
    timespec at {};
    at.tv_sec = time_t(deadline / 1000000000);
    at.tv_nsec = long(deadline % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// While stalled or removed the driver looks again this often.
constexpr int64_t kIdleStep = 1000000;

} // namespace

TNullDevice::TNullDevice(IDeviceHost& host, std::string id, std::string name, int64_t registryIndex, bool loopback,
                         double sampleRate)
    : TLibraryDevice(host, std::move(id), std::move(name), registryIndex)
    , m_control(*this)
    , m_loopback(loopback)
    , m_sampleRate(sampleRate > 0 ? sampleRate : 44100.0)
{
}

TNullDevice::~TNullDevice()
{
    stopDriver(true);
}

bool TNullDevice::open(std::string& /*error*/)
{
    const std::u16string prefix = m_loopback ? u"Loopback" : u"Null";
    addPorts(kInput, kPortCount, prefix + u" In ");
    addPorts(kOutput, kPortCount, prefix + u" Out ");
    if (m_loopback)
        m_returned.assign(std::size_t(kPortCount), std::vector<double>(std::size_t(kMaxBlockFrames), 0.0));
    return true;
}

bool TNullDevice::startDriver()
{
    if (isDriverRunning())
        return true;
    m_stopRequested.store(false);
    m_removed.store(false);
    m_deviceTime = 0;
    m_manualClock = MonotonicNanoseconds();
    m_callbacks.store(0);
    for (std::vector<double>& block : m_returned)
        std::fill(block.begin(), block.end(), 0.0);
    m_running.store(true, std::memory_order_release);
    if (!m_manual)
        m_thread = std::thread([this] { driverLoop(); });
    return true;
}

void TNullDevice::stopDriver(bool /*wait*/)
{
    // The loop ends within one block period at most; joining is the wait.
    m_stopRequested.store(true);
    if (m_thread.joinable())
        m_thread.join();
    m_running.store(false, std::memory_order_release);
}

bool TNullDevice::isStalled(int64_t now) const
{
    const int64_t until = m_stallUntil.load();
    return until != 0 && now < until;
}

void TNullDevice::applyPendingBlockSize()
{
    const int32_t pending = m_pendingBlockSize.exchange(0);
    if (pending > 0 && pending != m_blockSize.load()) {
        m_blockSize.store(pending, std::memory_order_release);
        m_repace.store(true);
        post("blockSizeChanged");
    }
}

void TNullDevice::runOneBlock(int64_t timeStamp)
{
    const int32_t frames = blockSize();
    if (m_loopback) {
        std::vector<std::unique_ptr<TLibraryPort>>& inputs = ports(kInput);
        for (std::size_t i = 0; i < inputs.size() && i < m_returned.size(); ++i) {
            if (double* samples = inputs[i]->samples())
                std::memcpy(samples, m_returned[i].data(), sizeof(double) * std::size_t(frames));
        }
    }
    processBlock(timeStamp, m_deviceTime);
    if (m_loopback) {
        std::vector<std::unique_ptr<TLibraryPort>>& outputs = ports(kOutput);
        for (std::size_t i = 0; i < outputs.size() && i < m_returned.size(); ++i) {
            if (const double* samples = outputs[i]->samples())
                std::memcpy(m_returned[i].data(), samples, sizeof(double) * std::size_t(frames));
            else
                std::fill_n(m_returned[i].data(), frames, 0.0);
        }
    }
    m_deviceTime += frames;
    m_callbacks.fetch_add(1, std::memory_order_relaxed);
}

void TNullDevice::driverLoop()
{
    PrepareDriverThread();
    int64_t paceStart = MonotonicNanoseconds();
    int64_t pacedFrames = 0;
    while (!m_stopRequested.load()) {
        const int64_t now = MonotonicNanoseconds();
        if (m_removed.load() || isStalled(now)) {
            SleepUntil(now + kIdleStep);
            m_repace.store(true);
            continue;
        }
        if (m_stallUntil.load() != 0)
            m_stallUntil.store(0);
        applyPendingBlockSize();
        if (m_repace.exchange(false)) {
            paceStart = now;
            pacedFrames = 0;
        }
        const double rate = sampleRate();
        // The deadline of the block's end: whole frames over the rate from the pace's start.
        const int64_t deadline = paceStart + int64_t(double(pacedFrames + blockSize()) * 1e9 / rate);
        SleepUntil(deadline);
        if (m_stopRequested.load())
            break;
        runOneBlock(deadline);
        pacedFrames += blockSize();
    }
}

tresult TNullDevice::requestSampleRate(double rate)
{
    const auto behaviour = ERateChangeBehaviour(m_rateBehaviour.load());
    if (behaviour == ERateChangeBehaviour::Ignore)
        return S_OK;
    if (behaviour == ERateChangeBehaviour::RejectLater) {
        post("sampleRateChangeRejected");
        return S_OK;
    }
    if (behaviour == ERateChangeBehaviour::ChangeSilently) {
        m_sampleRate.store(rate, std::memory_order_release);
        m_repace.store(true);
        return S_OK;
    }
    if (behaviour == ERateChangeBehaviour::Reject || !isSampleRateSupported(rate)) {
        post("sampleRateChangeRejected");
        return E_FAIL;
    }
    if (rate != sampleRate()) {
        m_sampleRate.store(rate, std::memory_order_release);
        m_repace.store(true);
        post("sampleRateChanged");
    }
    return S_OK;
}

// Test control

tresult TNullDevice::TControl::setManualClock(bool manual)
{
    if (m_device.isDriverRunning())
        return E_FAIL;
    m_device.m_manual = manual;
    return S_OK;
}

int32 TNullDevice::TControl::step(int32 blocks)
{
    TNullDevice& device = m_device;
    if (!device.m_manual || !device.isDriverRunning())
        return 0;
    int32 done = 0;
    for (; done < blocks; ++done) {
        if (device.m_removed.load() || device.m_stallUntil.load() != 0)
            break;
        device.applyPendingBlockSize();
        device.runOneBlock(device.m_manualClock);
        device.m_manualClock += int64_t(double(device.blockSize()) * 1e9 / device.sampleRate());
    }
    return done;
}

tresult TNullDevice::TControl::injectFault(EDeviceFault fault, int64 value)
{
    TNullDevice& device = m_device;
    switch (fault) {
    case EDeviceFault::BlockSizeChange:
        if (value < 16 || value > kMaxBlockFrames)
            return E_INVALIDARG;
        device.m_pendingBlockSize.store(int32_t(value));
        if (!device.isDriverRunning())
            device.applyPendingBlockSize();
        return S_OK;
    case EDeviceFault::Removal:
        device.m_removed.store(true);
        device.post("deviceWasRemoved");
        return S_OK;
    case EDeviceFault::Stall:
        if (value == 0)
            device.m_stallUntil.store(0);
        else if (value < 0 || device.m_manual)
            device.m_stallUntil.store(INT64_MAX);
        else
            device.m_stallUntil.store(MonotonicNanoseconds() + value * 1000000);
        return S_OK;
    case EDeviceFault::ExternalRateChange:
        if (value <= 0)
            return E_INVALIDARG;
        device.m_sampleRate.store(double(value), std::memory_order_release);
        device.m_repace.store(true);
        device.post("sampleRateChanged");
        return S_OK;
    case EDeviceFault::Reset:
        device.post("deviceWasReset");
        return S_OK;
    case EDeviceFault::Dropout:
        device.post("dropoutDetected");
        return S_OK;
    }
    return E_INVALIDARG;
}

tresult TNullDevice::TControl::setRateChangeBehaviour(ERateChangeBehaviour behaviour)
{
    m_device.m_rateBehaviour.store(int32_t(behaviour));
    return S_OK;
}

} // namespace TolvexLibrary
