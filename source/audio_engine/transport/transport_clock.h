#pragma once

// Transport::Clock: the thread that ticks the transport. Every period it
// calls its callback with the system time in seconds (the steady clock at
// millisecond resolution); the time the callback takes adds to the period.
//
// Threads: start and stop from the owner's thread; the callback runs on the
// clock's own thread (a standard thread).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace Transport {

class IClock
{
public:
    virtual ~IClock() = default;
    // False for an empty callback or a period below 0.01 s.
    virtual bool setTickCallback(double period, std::function<void(double)> callback) = 0;
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual double query() = 0;
};

class Clock final : public IClock
{
public:
    static constexpr double kShortestPeriod = 0.01;

    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    // Stops the thread as stop does.
    ~Clock() override;

    bool setTickCallback(double period, std::function<void(double)> callback) override;
    // True, also when already running (no second thread).
    bool start() override;
    // Waits for the thread: at most one period and one callback.
    bool stop() override;
    double query() override { return 0.0; }

    bool isRunning() const noexcept { return m_stopped.load() == 0; }
    double period() const noexcept { return m_period; }

    // The seconds the clock hands its callback.
    static double SystemSeconds() noexcept;

private:
    struct TTimerThread
    {
        std::thread thread;
        std::function<void(double)> callback;
        int32_t periodMs = 0;
        std::atomic<bool> stop{false};
    };

    std::atomic<int32_t> m_stopped{1};
    double m_period = 0.0;
    std::function<void(double)> m_callback;
    std::unique_ptr<TTimerThread> m_timer;
};

} // namespace Transport
