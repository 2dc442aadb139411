#pragma once

#include "base/string.h"
#include "base/types.h"

#include <atomic>
#include <exception>
#include <functional>

namespace Halvorn::Base::Thread {

class SystemThread;
class FThreadBase;

struct ThreadSettings
{
    const char8* name = nullptr; // copied into the thread's name
    uint8 waitForFinish = 0;     // join also waits until run has returned
    uint8 reserved[7] = {};
};
static_assert(sizeof(ThreadSettings) == 16);

// Told of every thread object (none is installed unless a component sets one).
class IThreadObserver
{
public:
    virtual void threadCreated(FThreadBase* thread) = 0;
    virtual void threadDestroyed(FThreadBase* thread) = 0;

protected:
    ~IThreadObserver() = default;
};

// Decides about an exception that leaves a thread's run: true handles it there
// (the thread ends with exit code 0), false lets it go on to the process's outer
// handlers, which end the process. It answers false unless replaced.
using ThreadExceptionHook = std::function<bool(const std::exception_ptr* exception)>;
ThreadExceptionHook& threadExceptionHook();

class FThreadBase
{
public:
    enum State : int32 { kStarted = 1, kNotStarted = 2 };

    explicit FThreadBase(const ThreadSettings& settings);
    virtual ~FThreadBase();

    FThreadBase(const FThreadBase&) = delete;
    FThreadBase& operator=(const FThreadBase&) = delete;

    virtual uint32 start() = 0;
    virtual void hook() {}
    // The thread body; its result is the thread's exit code.
    virtual uint32 run() = 0;

    const String& getName() const { return name; }

protected:
    // Set to started by start; back to not started when run has returned.
    std::atomic<int32> state {kNotStarted};
    ThreadSettings settings;
    int32 priority = 2;
    int64 appliedProcessor = -1;
    uint16 savedGroup = 0;
    uint64 savedMask = ~uint64(0);
    uint8 savedIdealProcessor = 0;
    SystemThread* handle = nullptr;
    uint32 threadId = 0;
    int32 affinityMode = 0;
    int64 affinityProcessor = -1;
    String name;
};

// The component base's thread: a derived class supplies run; the base creates the
// system thread, applies the priority level and offers join and forced stop. It
// is destroyed by its owner after the thread has ended.
class FThread : public FThreadBase
{
public:
    explicit FThread(const ThreadSettings& settings);
    explicit FThread(const char8* name, int32 nameLength = -1);
    ~FThread() override;

    // Creates the thread held, applies the priority, lets it run. Returns 1, or
    // 0xFFFFFFFF when the thread cannot be created (or was started already).
    uint32 start() override;
    void hook() override {}
    // Levels 0 (idle) to 5 (time-critical); stored, and applied once started.
    virtual bool setPriority(int32 level);

    // A negative timeout waits without limit; true at once when never started.
    bool join(int32 timeoutMs);
    // Forced stop; afterwards (or after a successful join) it only releases the handle.
    void terminate();

    SystemThread* getHandle() const { return handle; }
    uint32 getThreadId() const { return threadId; }
    bool isCurrentThread() const;
    int32 getPriority() const { return priority; }

    void saveAffinity();
    bool applyAffinity();
    // 0 on success, else the system error code.
    uint32 applyAffinity(int32 mode, int64 processorIndex);
    void setAffinity(int32 mode, int64 processorIndex)
    {
        affinityMode = mode;
        affinityProcessor = processorIndex;
    }

    // The exit code of the ended thread (0 while none).
    uint32 exitCode() const;

    static void setThreadObserver(IThreadObserver* observer);

    // The system priority that a level gives under the current process class.
    static int32 systemPriorityForLevel(int32 level);

private:
    static uint32 entry(void* argument);
};

// Process-wide priority switches.
bool setProcessPriorityHigh(bool on);
bool setProcessPriorityAboveNormal(bool on);
// The priority boost is a facility this system does not offer: false.
bool setProcessPriorityBoost(bool on);

} // namespace Halvorn::Base::Thread
