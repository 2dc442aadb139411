#pragma once

// The handshake between a queue thread and the threads that control it.
// TWaitCondition carries the queue's streaming status, the count of commands
// other threads hold on the queue and the flags through which both sides
// wait for each other. A controller holds the queue between two passes with
// a TScopedQueueCommand; a pass itself never takes this object's mutex.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class TWaitCondition
{
public:
    // announceDropouts: tell the device layer that the output may run dry
    // while the queue is held (real-time device queues).
    explicit TWaitCondition(bool announceDropouts);
    TWaitCondition(const TWaitCondition&) = delete;
    TWaitCondition& operator=(const TWaitCondition&) = delete;

    // Queue thread. False: run one pass now (inPass is set); true: break
    // back to the loop top (a kick, a change of the command count's
    // being above 0, or a new status).
    bool waitForPassOrBreak();
    void endPass();
    // Queue thread: marks the suspend state and waits for a kick, a new
    // command or a new status.
    void enterSuspendStateAndWaitForBreak();

    // Controllers. Raises the count and waits for a running pass to end;
    // answers the new count.
    int32_t beginCommand();
    // Raises the count without waiting (the queue thread on itself).
    void beginCommandNoWait();
    void endCommand();
    void kickEventLoop();
    void notifyNewStatus(int32_t status);
    // True when the suspend state was entered before the time-out (0 or
    // less: no wait).
    bool waitForSuspendStateEntered(int64_t timeoutMs);
    void waitForSuspendStateEntered();

    int32_t status() const;
    int32_t pendingCommands() const;
    bool inPass() const;
    bool isSuspended() const;
    bool isKicked() const;
    bool announceDropouts() const noexcept { return m_announceDropouts; }

private:
    bool readyForPass() const { return m_pendingCommands.value == 0 && !m_kicked.value && m_status.value >= 2; }

    template <typename T>
    struct alignas(64) TLine
    {
        T value;
    };

    std::condition_variable m_condition;
    mutable std::mutex m_mutex;
    TLine<int32_t> m_status{0};
    TLine<int32_t> m_pendingCommands{0};
    TLine<bool> m_inPass{false};
    TLine<bool> m_suspended{false};
    TLine<bool> m_kicked{false};
    const bool m_announceDropouts; // beside kicked, never changed
};

// Holds a queue between two passes for the life of the scope.
class TScopedQueueCommand
{
public:
    explicit TScopedQueueCommand(TWaitCondition& handshake);
    ~TScopedQueueCommand();
    TScopedQueueCommand(const TScopedQueueCommand&) = delete;
    TScopedQueueCommand& operator=(const TScopedQueueCommand&) = delete;

    // The owner ended the command itself, or the queue is gone: the scope
    // end leaves the handshake alone.
    void setReleased() noexcept { m_released = true; }
    bool isReleased() const noexcept { return m_released; }

private:
    TWaitCondition* m_handshake;
    bool m_released = false;
    bool m_announced = false;
};
