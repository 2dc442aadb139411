#pragma once

// The transport's tie to real time. RealtimeProcessTimer counts the samples
// of the device blocks that the device layer's processing callback ticks,
// and re-bases that count on an anchor (a system time paired with a play
// position) when another thread asks through the run-mode switch.
// DefaultAnchor converts between system time and eternal time through a
// timer. System time is the steady clock (SystemTimeNanoseconds): the
// device layer stamps its blocks with it.
//
// Threads: tick runs on the device's real-time thread and only touches
// atomics; anchor and freeRun run on the transport's clock thread and take
// effect at the next block; the conversions run anywhere.

#include <atomic>
#include <cstdint>

namespace Transport {

// Nanoseconds of the steady clock: the system time of blocks and ticks.
int64_t SystemTimeNanoseconds() noexcept;

class RunModeSwitch
{
public:
    enum class Mode : int32_t {
        Anchored = 0, // re-base the count on the anchor
        FreeRunning = 1, // keep counting
    };

    // The low bit of the requested counter becomes the mode's bit (odd:
    // Anchored); the counter always changes, so a repeated request counts.
    void request(Mode mode) noexcept;
    bool isPending() const noexcept { return m_requested.load() != m_acknowledged.load(); }
    uint32_t requested() const noexcept { return m_requested.load(); }
    void acknowledge(uint32_t requested) noexcept { m_acknowledged.store(requested); }
    static Mode modeOf(uint32_t requested) noexcept { return (requested & 1u) != 0 ? Mode::Anchored : Mode::FreeRunning; }

private:
    std::atomic<uint32_t> m_requested{0};
    std::atomic<uint32_t> m_acknowledged{0};
};

class RealtimeProcessTimer
{
public:
    constexpr RealtimeProcessTimer() noexcept = default;
    RealtimeProcessTimer(const RealtimeProcessTimer&) = delete;
    RealtimeProcessTimer& operator=(const RealtimeProcessTimer&) = delete;

    // The process-wide timer the device layer ticks.
    static RealtimeProcessTimer& global() noexcept;

    // Once per device block: its system time stamp (nanoseconds), a second
    // device stamp (unused) and its length in samples. A stamp that goes
    // back, or is 0, is ignored. real-time: no locks, no allocation
    void tick(int64_t blockTime, int64_t deviceTime, int64_t samples) noexcept;
    // Before blocks at the new rate are ticked.
    void setSampleRate(double rate) noexcept { m_sampleRate.store(rate, std::memory_order_relaxed); }
    double sampleRate() const noexcept { return m_sampleRate.load(std::memory_order_relaxed); }

    // The clock thread's requests, applied at the next block.
    void setPendingAnchor(int64_t time, int64_t position) noexcept;
    RunModeSwitch& runModeSwitch() noexcept { return m_switch; }

    // Position and time stamp of one block: the pending anchor while a
    // switch is pending, else the counter's.
    void positionAndTime(int64_t& position, int64_t& time) const noexcept;

    int64_t position() const noexcept { return m_position.load(); }
    int64_t lastBlockTime() const noexcept { return m_lastBlockTime.load(); }
    int64_t activeAnchorPosition() const noexcept { return m_activeAnchorPosition.load(); }
    int64_t activeAnchorTime() const noexcept { return m_activeAnchorTime.load(); }

private:
    std::atomic<int64_t> m_position{0};
    std::atomic<int64_t> m_lastBlockTime{0};
    std::atomic<int64_t> m_activeAnchorPosition{0};
    std::atomic<int64_t> m_pendingAnchorPosition{0};
    std::atomic<int64_t> m_activeAnchorTime{0};
    std::atomic<int64_t> m_pendingAnchorTime{0};
    std::atomic<double> m_sampleRate{-1.0};
    RunModeSwitch m_switch;
};

class IAnchor
{
public:
    virtual ~IAnchor() = default;
    // Ties the system time (seconds) to the play position (seconds).
    virtual bool anchor(double systemTime, double position) = 0;
    virtual void freeRun() = 0;
    // The counter's position in seconds, projected to the system time.
    virtual double eternalAtTime(double systemTime) = 0;
    // The system time in seconds at which the counter reaches the eternal time.
    virtual double timeAtEternal(double eternal) = 0;
};

class DefaultAnchor final : public IAnchor
{
public:
    explicit DefaultAnchor(RealtimeProcessTimer& timer = RealtimeProcessTimer::global()) noexcept
        : m_timer(timer)
    {
    }

    bool anchor(double systemTime, double position) override;
    void freeRun() override;
    double eternalAtTime(double systemTime) override;
    double timeAtEternal(double eternal) override;

private:
    RealtimeProcessTimer& m_timer;
};

} // namespace Transport
