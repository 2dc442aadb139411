#pragma once

// TNullAudioDevice: the device that stands in for hardware. Its process
// callback takes one device block of the output stream per call and hands
// it to a sink (the tests' ears), keeping the streaming snapshot that the
// playback position is read from. The clock that calls it is manual (the
// caller calls processBlock), free-running (a block as soon as one waits,
// for tests) or real-time (a block per block period).
//
// Threads: configure, start and stop on the controlling thread; the
// callback on the clock's thread ("Tolvex Thread") or the caller's. The
// callback never waits: it copies its statistics only when a try-lock
// succeeds.

#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_io/device_output_stream.h"

#include <QtCore/QMutex>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TThread;

class TNullAudioDevice
{
public:
    enum class EClock {
        Manual,
        FreeRunning,
        RealTime,
    };
    // Called on the device thread with every block played.
    using TBlockSink = std::function<void(const double* const* channels, int32_t channelCount, int32_t frames,
                                          const TDeviceOutputStream::TReadInfo& info)>;

    explicit TNullAudioDevice(TDeviceOutputStream& stream);
    ~TNullAudioDevice();
    TNullAudioDevice(const TNullAudioDevice&) = delete;
    TNullAudioDevice& operator=(const TNullAudioDevice&) = delete;

    // While stopped.
    void configure(int32_t sampleRate, int32_t blockSize, int32_t bufferCount, int32_t channels);
    void setBlockSink(TBlockSink sink) { m_sink = std::move(sink); }
    void start(EClock clock);
    void stop();

    // One device block. real-time: no locks waited for, no allocation
    void processBlock();

    bool isRunning() const noexcept { return m_running.load(std::memory_order_acquire); }
    const std::atomic<bool>& runningFlag() const noexcept { return m_running; }
    int32_t sampleRate() const noexcept { return m_sampleRate; }
    int32_t blockSize() const noexcept { return m_blockSize; }
    int32_t bufferCount() const noexcept { return m_bufferCount; }
    int64_t blocksPlayed() const noexcept { return m_blocksPlayed.load(); }
    // A copy under the statistics mutex.
    TStreamingSnapshot snapshot() const;

private:
    void clockLoop(EClock clock);

    TDeviceOutputStream& m_stream;
    TBlockSink m_sink;
    int32_t m_sampleRate = 48000;
    int32_t m_blockSize = 256;
    int32_t m_bufferCount = 2;
    int32_t m_channels = 2;
    std::vector<std::vector<double>> m_buffers;
    std::vector<double*> m_pointers;
    std::unique_ptr<TThread> m_clock;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopClock{false};
    std::atomic<int64_t> m_blocksPlayed{0};
    // The session being played and its frames so far; callback only.
    uint8_t m_session = 0;
    int64_t m_sessionFrames = 0;
    mutable QMutex m_statisticsMutex;
    TStreamingSnapshot m_snapshot; // guarded by the statistics mutex
};
