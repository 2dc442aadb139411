#pragma once

// The two devices that need no hardware and are always present. The null
// device plays into nothing and records silence; the loopback device hands
// each output port's block back as the next block of the input port with
// the same index, so block n's output is block n + 1's input.
//
// Both are paced by absolute deadlines on the monotonic clock (start time
// plus frames played over the rate, so rounding never drifts), or run on a
// manual clock that a test steps one callback at a time on its own thread.
// Faults are injected for tests: block-size change, removal, stall, a reset,
// a drop-out, and a rate the device changes by itself; a request for another
// rate is accepted, rejected or ignored as set.

#include "source/audio_io/device_library/library_device.h"

#include <atomic>
#include <thread>
#include <vector>

namespace TolvexLibrary {

class TNullDevice : public TLibraryDevice
{
public:
    // Port counts of both devices, each way.
    static constexpr int32_t kPortCount = 16;
    static constexpr int32_t kDefaultBlockSize = 256;

    TNullDevice(IDeviceHost& host, std::string id, std::string name, int64_t registryIndex, bool loopback,
                double sampleRate);
    ~TNullDevice() override;

    bool open(std::string& error) override;
    bool startDriver() override;
    void stopDriver(bool wait) override;
    bool isDriverRunning() const override { return m_running.load(std::memory_order_acquire); }
    int32_t blockSize() const override { return m_blockSize.load(std::memory_order_acquire); }
    double sampleRate() const override { return m_sampleRate.load(std::memory_order_acquire); }
    tresult requestSampleRate(double rate) override;
    IDeviceTestControl* testControl() override { return &m_control; }

private:
    class TControl final : public IDeviceTestControl
    {
    public:
        explicit TControl(TNullDevice& device)
            : m_device(device)
        {
        }
        tresult queryInterface(const TUID iid, void** obj) override { return m_device.queryInterface(iid, obj); }
        uint32 addRef() override { return m_device.addRef(); }
        uint32 release() override { return m_device.release(); }
        tresult setManualClock(bool manual) override;
        int32 step(int32 blocks) override;
        tresult injectFault(EDeviceFault fault, int64 value) override;
        tresult setRateChangeBehaviour(ERateChangeBehaviour behaviour) override;
        int64 callbackCount() override { return m_device.m_callbacks.load(); }

    private:
        TNullDevice& m_device;
    };

    void driverLoop();
    // One callback: inputs, the program's processing, the loop-back copy.
    void runOneBlock(int64_t timeStamp);
    // Driver side: a requested block size takes effect between two callbacks.
    void applyPendingBlockSize();
    bool isStalled(int64_t now) const;

    TControl m_control;
    const bool m_loopback;
    std::atomic<int32_t> m_blockSize{kDefaultBlockSize};
    std::atomic<int32_t> m_pendingBlockSize{0};
    std::atomic<double> m_sampleRate;
    std::atomic<int32_t> m_rateBehaviour{int32_t(ERateChangeBehaviour::Accept)};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_removed{false};
    // Monotonic nanoseconds until which no callback runs; 0 none, INT64_MAX until ended.
    std::atomic<int64_t> m_stallUntil{0};
    // Set when the pace must start again from now (rate change, stall end).
    std::atomic<bool> m_repace{false};
    std::atomic<int64_t> m_callbacks{0};
    bool m_manual = false;
    int64_t m_deviceTime = 0; // frames since start; the driver's
    int64_t m_manualClock = 0; // nanoseconds of the manual clock
    std::thread m_thread;
    // Loop-back: the last output block of each output port.
    std::vector<std::vector<double>> m_returned;
};

} // namespace TolvexLibrary
