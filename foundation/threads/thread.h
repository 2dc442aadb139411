#pragma once

// TThread: every thread the program starts itself. A QThread with a name, a
// process-wide id, a priority in eight steps, an optional entry callable
// (without one the thread runs an event loop) and an optional hook called
// when the body begins and when it has ended. The body catches every
// exception, so a failing body still ends the thread normally.
//
// The process-wide thread list (id to thread) and the table of thread names
// (native id to name) share one mutex, held only for single look-ups and
// changes.

#include "foundation/threads/thread_priority.h"
#include "source/shared/session_id.h"

#include <QtCore/QByteArray>
#include <QtCore/QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TAny;
class TThreadContext;

enum class EThreadStage : int {
    BodyStarting = 0,
    BodyEnded = 1, // normally or by an exception
};

class TThread;
using TThreadStageHook = std::function<void(const TThread&, EThreadStage)>;

class TThread : public QThread
{
public:
    // A non-empty name also becomes the Qt object name.
    explicit TThread(const QByteArray& name, TThreadStageHook stageHook = {});
    // Waits for the thread when waitOnDestroy is set (it does not ask the
    // body to stop: subclasses stop their loops first), then leaves the
    // thread list.
    ~TThread() override;

    // An empty fn changes nothing. Otherwise fn becomes the body, and with
    // moveTo the object moves to that Qt thread so queued calls run there.
    void setEntryFunction(QThread* moveTo, std::function<void()> fn);
    // stackSize in bytes; 0 keeps the default.
    void startWithPriority(TThreadPriority priority, uint32_t stackSize = 0);

    // Sleeps 1 ms at a time until the new thread has begun; no time-out.
    virtual void waitUntilStarted();
    // The base drops the command; command-queue threads enqueue it.
    virtual void postCommand(TAny command);
    // The event loop without entry callable, else the entry callable.
    virtual int execLoop();

    // Once, on the object that stands for the main thread, on the main thread.
    void adoptMainThread();

    TThreadSessionId id() const noexcept { return m_id; }
    const QByteArray& name() const noexcept { return m_name; }
    TThreadPriority threadPriority() const noexcept { return m_priority; }
    // Set by the running thread when it has started.
    bool isStarted() const noexcept { return m_started.load(std::memory_order_acquire); }
    uint64_t nativeId() const noexcept { return m_nativeId.load(std::memory_order_acquire); }
    TThreadContext* context() const noexcept { return m_context.load(std::memory_order_acquire); }

    void setWaitOnDestroy(bool wait) noexcept { m_waitOnDestroy = wait; }
    bool waitOnDestroy() const noexcept { return m_waitOnDestroy; }
    // The object deletes itself (deleteLater, on its Qt thread) after the body.
    void setDeleteAfterRun(bool deleteAfterRun) noexcept { m_deleteAfterRun = deleteAfterRun; }
    bool deleteAfterRun() const noexcept { return m_deleteAfterRun; }

    // Written by a controlling thread, polled by the thread's own loop.
    void setStopRequested(int32_t value) noexcept { m_stopRequested.store(value, std::memory_order_relaxed); }
    int32_t stopRequested() const noexcept { return m_stopRequested.load(std::memory_order_relaxed); }

protected:
    void run() override;

private:
    void onStarted();

    std::atomic<TThreadContext*> m_context{nullptr};
    std::atomic<uint64_t> m_nativeId{0};
    const TThreadSessionId m_id;
    QByteArray m_name;
    std::unique_ptr<std::function<void()>> m_entry;
    TThreadStageHook m_stageHook;
    TThreadPriority m_priority = kNormalThreadPriority;
    bool m_waitOnDestroy = true;
    std::atomic<bool> m_started{false};
    bool m_deleteAfterRun = false;
    std::atomic<int32_t> m_stopRequested{0};
};

// The thread with that id while its object exists and it has started.
TThread* FindThreadById(TThreadSessionId id);
// The id of the calling thread: the main thread's, or the running TThread's;
// an invalid id on any other thread.
TThreadSessionId CurrentThreadId();
// True when the thread finished within the time.
bool WaitForThread(TThread* thread, unsigned long milliseconds);
void JoinThread(TThread* thread);
void YieldCurrentThread();

// The operating system's id of the calling thread (as the log shows it).
uint64_t CurrentNativeThreadId() noexcept;
// The table of thread names; any thread.
void RegisterThreadName(uint64_t nativeId, const QByteArray& name);
void UnregisterThreadName(uint64_t nativeId);
// The registered name, or an empty one.
QByteArray ThreadNameFor(uint64_t nativeId);
