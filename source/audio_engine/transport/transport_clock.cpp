#include "source/audio_engine/transport/transport_clock.h"

#include "source/audio_engine/transport/realtime_process_timer.h"

#include <chrono>

namespace Transport {

namespace {

void RunTimer(std::function<void(double)> callback, int32_t periodMs, const std::atomic<bool>& stop)
{
    using Steady = std::chrono::steady_clock;
    constexpr auto kLongestSleep = std::chrono::hours(24 * 10);
    while (!stop.load()) {
        Steady::time_point target = Steady::now();
        if (periodMs > 0) {
            const auto room = Steady::time_point::max() - target;
            const auto period = std::chrono::milliseconds(periodMs);
            target = room > period ? target + period : Steady::time_point::max();
        }
        for (Steady::time_point now = Steady::now(); now < target; now = Steady::now())
            std::this_thread::sleep_until(target - now > kLongestSleep ? now + kLongestSleep : target);
        callback(Clock::SystemSeconds());
    }
}

} // namespace

double Clock::SystemSeconds() noexcept
{
    return double(SystemTimeNanoseconds() / 1000000) / 1000.0;
}

Clock::~Clock()
{
    stop();
}

bool Clock::setTickCallback(double period, std::function<void(double)> callback)
{
    if (!callback || period < kShortestPeriod)
        return false;
    m_period = period;
    m_callback = std::move(callback);
    return true;
}

bool Clock::start()
{
    if (m_stopped.load() == 1) {
        m_timer = std::make_unique<TTimerThread>();
        m_timer->callback = m_callback;
        m_timer->periodMs = int32_t(m_period * 1000.0);
        TTimerThread* timer = m_timer.get();
        timer->thread = std::thread([timer] { RunTimer(timer->callback, timer->periodMs, timer->stop); });
        m_stopped.store(0);
    }
    return true;
}

bool Clock::stop()
{
    if (m_stopped.load() == 0) {
        m_timer->stop.store(true);
        if (m_timer->thread.joinable())
            m_timer->thread.join();
        m_timer.reset();
        m_stopped.store(1);
    }
    return true;
}

} // namespace Transport
