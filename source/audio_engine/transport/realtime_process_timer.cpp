#include "source/audio_engine/transport/realtime_process_timer.h"

#include <chrono>

namespace Transport {

namespace {

constinit RealtimeProcessTimer globalTimer;

} // namespace

int64_t SystemTimeNanoseconds() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void RunModeSwitch::request(Mode mode) noexcept
{
    const uint32_t bit = mode == Mode::Anchored ? 1u : 0u;
    uint32_t current = m_requested.load();
    uint32_t wanted = 0;
    do {
        wanted = current + ((current & 1u) == bit ? 2u : 1u);
    } while (!m_requested.compare_exchange_weak(current, wanted));
}

RealtimeProcessTimer& RealtimeProcessTimer::global() noexcept
{
    return globalTimer;
}

void RealtimeProcessTimer::tick(int64_t blockTime, int64_t, int64_t samples) noexcept
{
    if (blockTime == 0 || blockTime < m_lastBlockTime.load(std::memory_order_relaxed))
        return;
    m_lastBlockTime.store(blockTime);
    if (m_switch.isPending()) {
        const uint32_t requested = m_switch.requested();
        m_activeAnchorPosition.store(m_pendingAnchorPosition.load());
        m_activeAnchorTime.store(m_pendingAnchorTime.load());
        if (RunModeSwitch::modeOf(requested) == RunModeSwitch::Mode::Anchored) {
            const double elapsed = double(blockTime - m_activeAnchorTime.load()) * sampleRate() * 1e-9;
            m_position.store(m_activeAnchorPosition.load() + int64_t(elapsed));
        }
        m_switch.acknowledge(requested);
        return; // the block that switches adds none of its samples
    }
    m_position.fetch_add(samples);
}

void RealtimeProcessTimer::setPendingAnchor(int64_t time, int64_t position) noexcept
{
    m_pendingAnchorTime.store(time);
    m_pendingAnchorPosition.store(position);
}

void RealtimeProcessTimer::positionAndTime(int64_t& position, int64_t& time) const noexcept
{
    if (m_switch.isPending()) {
        position = m_pendingAnchorPosition.load();
        time = m_pendingAnchorTime.load();
        return;
    }
    // Read both until two readings agree: the pair of one block.
    position = m_position.load();
    time = m_lastBlockTime.load();
    for (;;) {
        const int64_t againPosition = m_position.load();
        const int64_t againTime = m_lastBlockTime.load();
        if (againPosition == position && againTime == time)
            return;
        position = againPosition;
        time = againTime;
    }
}

bool DefaultAnchor::anchor(double systemTime, double position)
{
    m_timer.setPendingAnchor(int64_t(systemTime * 1e9), int64_t(position * m_timer.sampleRate()));
    m_timer.runModeSwitch().request(RunModeSwitch::Mode::Anchored);
    return true;
}

void DefaultAnchor::freeRun()
{
    m_timer.runModeSwitch().request(RunModeSwitch::Mode::FreeRunning);
}

double DefaultAnchor::eternalAtTime(double systemTime)
{
    int64_t position = 0;
    int64_t time = 0;
    m_timer.positionAndTime(position, time);
    const double rate = m_timer.sampleRate();
    const int64_t difference = time - int64_t(systemTime * 1e9);
    return double(position - int64_t(rate * double(difference) * 1e-9)) / rate;
}

double DefaultAnchor::timeAtEternal(double eternal)
{
    int64_t position = 0;
    int64_t time = 0;
    m_timer.positionAndTime(position, time);
    const double rate = m_timer.sampleRate();
    const double ahead = double(int64_t(rate * eternal) - position) / rate * -1e9;
    return double(time - int64_t(ahead)) * 1e-9;
}

} // namespace Transport
