#pragma once

// What every device of the library shares: counted component objects for the
// device, its ports and their sample buffers, port activation, and the step
// that surrounds one processing callback. A backend (null, loopback, ALSA,
// JACK) supplies the driver: how ports are found, how the driver thread is
// started and stopped, and where the samples go.
//
// Threads: the manager's operations run on the program's main thread; a
// device's driver thread (or the caller of a manual step) runs the callback.
// Buffers are made with room for the largest block, so a block-size change
// never reallocates while the driver runs.

#include "source/audio_io/device_library/tolvex_interfaces.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TolvexLibrary {

using namespace Halvorn;
using namespace Halvorn::Tolvex;

// Blocks above this many frames are refused by every backend.
inline constexpr int32_t kMaxBlockFrames = 8192;

// The device manager as its devices see it.
class IDeviceHost
{
public:
    // Any thread. The message goes to the program's receiver through the host
    // messenger; dropped when either is missing. deviceIndex -1: none.
    virtual void postMessage(const char* id, int64_t deviceIndex) = 0;
    // The driver thread, once per block: calls the program's processor.
    virtual void runProcessor(int64_t timeStamp, int64_t deviceTime) = 0;

protected:
    ~IDeviceHost() = default;
};

// Nanoseconds of CLOCK_MONOTONIC.
int64_t MonotonicNanoseconds();
// Names the calling thread for debuggers and asks for real-time scheduling;
// a refusal is ignored.
void PrepareDriverThread();

class TLibraryBuffer final : public ITolvexBuffer
{
public:
    TLibraryBuffer() = default;
    ~TLibraryBuffer();
    TLibraryBuffer(const TLibraryBuffer&) = delete;
    TLibraryBuffer& operator=(const TLibraryBuffer&) = delete;

    double* data() override { return m_samples; }
    void touch() override {}
    int32 bytesPerSample() override { return int32(sizeof(double)); }
    double* allocate(int32 channels, int32 frames) override;
    bool isAllocated() override { return m_samples != nullptr; }
    void free() override;

    int32_t frames() const { return m_frames; }

private:
    double* m_samples = nullptr; // 64-byte aligned
    int32_t m_frames = 0;
};

class TLibraryPort final : public IPort
{
public:
    TLibraryPort(int32_t direction, int32_t index, const std::u16string& name);

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return 1; } // owned by its device
    uint32 release() override { return 1; }
    bool isActive() override { return m_buffer.isAllocated(); }
    tresult setActive(bool active) override;
    ITolvexBuffer* getBuffer() override { return &m_buffer; }
    const char16* getName() override { return m_name.c_str(); }
    int32 getIndex() override { return m_index; }
    int32 getDirection() override { return m_direction; }

    bool wantsActive() const { return m_wanted; }
    // Main thread, while the driver is stopped or between callbacks it does not reach.
    void applyActivation();
    // The port's samples; null while inactive.
    double* samples() { return m_buffer.data(); }

private:
    TLibraryBuffer m_buffer;
    std::u16string m_name;
    int32_t m_direction;
    int32_t m_index;
    bool m_wanted = false;
};

class TLibraryDevice : public IDevice
{
public:
    TLibraryDevice(IDeviceHost& host, std::string id, std::string name, int64_t registryIndex);
    virtual ~TLibraryDevice();
    TLibraryDevice(const TLibraryDevice&) = delete;
    TLibraryDevice& operator=(const TLibraryDevice&) = delete;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;
    int32 countPorts(int32 direction) override;
    IPort* getPort(int32 direction, int32 index) override;
    tresult getLatencies(int32& input, int32& output) override;
    tresult getBlockSizeRange(int32& minimum, int32& maximum) override;
    uint32 supportedRateMask() override { return 0xFFFFFFFFu; }
    tresult getClock(int32& source, float& ratio) override;
    TDeviceUid getUid() override;
    tresult openControlPanel() override { return kNotSupported; }

    const std::string& id() const { return m_id; }
    const std::string& name() const { return m_name; }
    int64_t registryIndex() const { return m_registryIndex; }

    // ---- The backend's part.
    // Finds the ports; false with a reason when the device cannot be used.
    virtual bool open(std::string& error) = 0;
    // Starts the driver; it calls processBlock once per block until stopped.
    virtual bool startDriver() = 0;
    // Stops the driver; with wait, returns when no callback runs any more.
    virtual void stopDriver(bool wait) = 0;
    virtual bool isDriverRunning() const = 0;
    virtual int32_t blockSize() const = 0;
    virtual double sampleRate() const = 0;
    virtual bool isSampleRateSupported(double rate) const;
    // Asked by the program; the answer comes as a message.
    virtual tresult requestSampleRate(double rate) = 0;
    virtual tresult suspend(bool suspend);
    // The test control of the null devices; null for the others.
    virtual IDeviceTestControl* testControl() { return nullptr; }

    // Gives buffers to the ports that want to be active, takes the others'.
    void performPortActivations();

protected:
    // Adds ports with their display names ("In 1", ...).
    void addPorts(int32_t direction, int32_t count, const std::u16string& prefix);
    std::vector<std::unique_ptr<TLibraryPort>>& ports(int32_t direction)
    {
        return direction == kInput ? m_inputs : m_outputs;
    }
    // Driver thread: the program's callback for one block.
    void processBlock(int64_t timeStamp, int64_t deviceTime) { m_host.runProcessor(timeStamp, deviceTime); }
    void post(const char* id) { m_host.postMessage(id, m_registryIndex); }

    IDeviceHost& m_host;

private:
    std::string m_id;
    std::string m_name;
    int64_t m_registryIndex;
    std::vector<std::unique_ptr<TLibraryPort>> m_inputs;
    std::vector<std::unique_ptr<TLibraryPort>> m_outputs;
    std::atomic<int32_t> m_references{1};
};

// The standard rates the null devices accept.
bool IsStandardSampleRate(double rate);

} // namespace TolvexLibrary
