#pragma once

#include "base/types.h"

#include <memory>
#include <pthread.h>

// The Linux stand-in for the system threads of the component base: threads that
// are created held at a gate (as a thread created suspended), priorities in the
// system's priority steps mapped to Linux scheduling, and the process priority
// class, which Linux does not have, kept as a value that selects priority rows.
namespace Halvorn::Base::Thread {

// Thread priorities in the system's steps.
enum SystemThreadPriority : int32 {
    kPriorityIdle = -15,
    kPriorityLowest = -2,
    kPriorityBelowNormal = -1,
    kPriorityNormal = 0,
    kPriorityAboveNormal = 1,
    kPriorityHighest = 2,
    kPriorityTimeCritical = 15,
};

// Process priority classes.
enum ProcessPriorityClass : uint32 {
    kNormalPriorityClass = 0x20,
    kIdlePriorityClass = 0x40,
    kHighPriorityClass = 0x80,
    kBelowNormalPriorityClass = 0x4000,
    kAboveNormalPriorityClass = 0x8000,
};

uint32 processPriorityClass();
void setProcessPriorityClass(uint32 priorityClass);

// The kernel's id of the calling thread.
uint32 currentSystemThreadId();

// Nice value used for a priority step on Linux (idle and time-critical use their
// own scheduling classes and have none).
int32 niceValueForPriority(int32 priority);

// Applies a priority step to a thread. Idle runs under SCHED_IDLE, time-critical
// asks for SCHED_FIFO, the steps between use nice values. A refused raise (no
// right to real-time scheduling or to negative nice values) is ignored: true.
bool applyThreadPriority(uint32 threadId, int32 priority);

// A system thread that starts held at its gate. The object is its handle:
// deleting it does not stop the thread (a thread never let through ends at once).
class SystemThread
{
public:
    using Entry = uint32 (*)(void* argument);

    // Null when the thread cannot be created. The thread id is known on return.
    static SystemThread* createSuspended(Entry entry, void* argument);
    ~SystemThread();

    SystemThread(const SystemThread&) = delete;
    SystemThread& operator=(const SystemThread&) = delete;

    // Lets the thread run its entry.
    void resume();
    // A negative timeout waits without limit; true when the thread has ended.
    bool wait(int32 timeoutMs);
    bool hasEnded() const;
    // Forced stop at the thread's next cancellation point; no clean-up of its own.
    void cancel();

    uint32 threadId() const;
    uint32 exitCode() const;
    pthread_t nativeThread() const { return thread; }

    struct State; // shared by the handle and the thread

private:
    SystemThread() = default;

    std::shared_ptr<State> state;
    pthread_t thread {};
};

} // namespace Halvorn::Base::Thread
