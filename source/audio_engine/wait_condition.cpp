#include "source/audio_engine/wait_condition.h"

#include "foundation/containers/any.h"
#include "foundation/logging/log_categories.h"
#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/events/queue_events.h"

#include <chrono>

TWaitCondition::TWaitCondition(bool announceDropouts)
    : m_announceDropouts(announceDropouts)
{
}

bool TWaitCondition::waitForPassOrBreak()
{
    std::unique_lock lock(m_mutex);
    if (readyForPass()) {
        m_inPass.value = true;
        return false;
    }
    const int32_t status = m_status.value;
    const bool held = m_pendingCommands.value > 0;
    m_condition.wait(lock, [&] {
        return m_kicked.value || (m_pendingCommands.value > 0) != held || m_status.value != status;
    });
    if (readyForPass()) {
        m_inPass.value = true;
        return false;
    }
    m_kicked.value = false;
    return true;
}

void TWaitCondition::endPass()
{
    {
        std::lock_guard lock(m_mutex);
        m_inPass.value = false;
    }
    m_condition.notify_all();
}

void TWaitCondition::enterSuspendStateAndWaitForBreak()
{
    qCInfo(LogAudioQueue, "WANT enterSuspendStateAndWaitForBreak");
    int32_t commandsAtEntry = 0;
    int32_t statusAtEntry = 0;
    {
        std::lock_guard lock(m_mutex);
        m_suspended.value = true;
        commandsAtEntry = m_pendingCommands.value;
        statusAtEntry = m_status.value;
    }
    m_condition.notify_all();
    {
        // A command already held when the state was entered does not end
        // it again, or the thread would spin while the command lasts.
        std::unique_lock lock(m_mutex);
        m_condition.wait(lock, [&] {
            return m_kicked.value || m_pendingCommands.value > commandsAtEntry || m_status.value != statusAtEntry;
        });
        m_suspended.value = false;
        m_kicked.value = false;
    }
    qCInfo(LogAudioQueue, "OUT of enterSuspendStateAndWaitForBreak");
}

int32_t TWaitCondition::beginCommand()
{
    qCInfo(LogAudioQueue, "WANT START command");
    int32_t count = 0;
    {
        std::unique_lock lock(m_mutex);
        count = ++m_pendingCommands.value;
        qCInfo(LogAudioQueue, "START command %d", count);
        // A suspended thread notices the new command; a streaming one stops
        // before its next pass.
        m_condition.notify_all();
        m_condition.wait(lock, [&] { return !m_inPass.value; });
    }
    return count;
}

void TWaitCondition::beginCommandNoWait()
{
    {
        std::lock_guard lock(m_mutex);
        const int32_t count = ++m_pendingCommands.value;
        qCInfo(LogAudioQueue, "START command %d", count);
    }
    m_condition.notify_all();
}

void TWaitCondition::endCommand()
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        const int32_t count = --m_pendingCommands.value;
        qCInfo(LogAudioQueue, "END command %d", count);
        wake = count == 0;
    }
    if (wake)
        m_condition.notify_all();
}

void TWaitCondition::kickEventLoop()
{
    qCInfo(LogAudioQueue, "kickEventLoop");
    {
        std::lock_guard lock(m_mutex);
        m_kicked.value = true;
    }
    m_condition.notify_all();
}

void TWaitCondition::notifyNewStatus(int32_t status)
{
    qCInfo(LogAudioQueue, "notifyNewStatus");
    {
        std::lock_guard lock(m_mutex);
        m_status.value = status;
    }
    m_condition.notify_all();
}

bool TWaitCondition::waitForSuspendStateEntered(int64_t timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    Clock::time_point deadline = now;
    if (timeoutMs > 0) {
        const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
        deadline = timeoutMs >= room.count() ? Clock::time_point::max() : now + std::chrono::milliseconds(timeoutMs);
    }
    std::unique_lock lock(m_mutex);
    m_condition.wait_until(lock, deadline, [&] { return m_suspended.value; });
    if (m_suspended.value)
        qCInfo(LogAudioQueue, "waitForSuspendStateEntered ENTERED");
    return m_suspended.value;
}

void TWaitCondition::waitForSuspendStateEntered()
{
    std::unique_lock lock(m_mutex);
    m_condition.wait(lock, [&] { return m_suspended.value; });
    qCInfo(LogAudioQueue, "waitForSuspendStateEntered ENTERED");
}

int32_t TWaitCondition::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status.value;
}

int32_t TWaitCondition::pendingCommands() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingCommands.value;
}

bool TWaitCondition::inPass() const
{
    std::lock_guard lock(m_mutex);
    return m_inPass.value;
}

bool TWaitCondition::isSuspended() const
{
    std::lock_guard lock(m_mutex);
    return m_suspended.value;
}

bool TWaitCondition::isKicked() const
{
    std::lock_guard lock(m_mutex);
    return m_kicked.value;
}

TScopedQueueCommand::TScopedQueueCommand(TWaitCondition& handshake)
    : m_handshake(&handshake)
{
    const int32_t count = handshake.beginCommand();
    if (handshake.announceDropouts() && count == 1) {
        AudioDeviceHooks().postToProcessingSide(TAny(TEventDropOutPotential{true}));
        m_announced = true;
    }
}

TScopedQueueCommand::~TScopedQueueCommand()
{
    if (!m_released)
        m_handshake->endCommand();
    if (m_announced)
        AudioDeviceHooks().postToProcessingSide(TAny(TEventDropOutPotential{false}));
}
