#include "base/thread.h"

#include "base/system_thread_linux.h"
#include "base/thread_slot.h"

#include <cxxabi.h>
#include <sched.h>

#include <cerrno>

namespace Halvorn::Base::Thread {

namespace {

std::atomic<IThreadObserver*> gObserver {nullptr};

// System priority for each level in a process of the normal class, and in any
// other class, where the middle levels sit one step lower.
constexpr int32 kNormalClassPriorities[6] = {kPriorityIdle,   kPriorityBelowNormal, kPriorityNormal, kPriorityAboveNormal,
                                             kPriorityHighest, kPriorityTimeCritical};
constexpr int32 kOtherClassPriorities[6] = {kPriorityIdle,   kPriorityLowest,      kPriorityBelowNormal, kPriorityNormal,
                                            kPriorityAboveNormal, kPriorityTimeCritical};

} // namespace

ThreadExceptionHook& threadExceptionHook()
{
    static ThreadExceptionHook hook = [](const std::exception_ptr*) { return false; };
    return hook;
}

FThreadBase::FThreadBase(const ThreadSettings& threadSettings) : settings(threadSettings)
{
    name.assign(settings.name);
    if (IThreadObserver* observer = gObserver.load())
        observer->threadCreated(this);
}

FThreadBase::~FThreadBase() = default;

FThread::FThread(const ThreadSettings& threadSettings) : FThreadBase(threadSettings) {}

FThread::FThread(const char8* threadName, int32 nameLength) : FThreadBase(ThreadSettings {})
{
    name.assign(threadName, nameLength);
}

FThread::~FThread()
{
    if (IThreadObserver* observer = gObserver.load())
        observer->threadDestroyed(this);
    delete handle;
    handle = nullptr;
}

uint32 FThread::entry(void* argument)
{
    auto* self = static_cast<FThread*>(argument);
    uint32 exitCode = 0;
    try {
        exitCode = self->run();
    } catch (abi::__forced_unwind&) {
        throw; // a forced stop unwinds the thread
    } catch (...) {
        const std::exception_ptr exception = std::current_exception();
        if (!threadExceptionHook()(&exception))
            std::rethrow_exception(exception); // on to the process's outer handlers
        exitCode = 0;
    }
    ThreadSlot::releaseThreadValues();
    self->state.store(kNotStarted);
    return exitCode;
}

uint32 FThread::start()
{
    if (handle)
        return 0xFFFFFFFF;
    state.store(kStarted);
    handle = SystemThread::createSuspended(&FThread::entry, this);
    if (handle)
        threadId = handle->threadId();
    setPriority(priority);
    if (!handle)
        return 0xFFFFFFFF;
    handle->resume();
    return 1;
}

int32 FThread::systemPriorityForLevel(int32 level)
{
    if (level < 0)
        level = 0;
    if (level > 5)
        level = 5;
    return processPriorityClass() == kNormalPriorityClass ? kNormalClassPriorities[level]
                                                          : kOtherClassPriorities[level];
}

bool FThread::setPriority(int32 level)
{
    priority = level;
    if (!handle)
        return true;
    return applyThreadPriority(threadId, systemPriorityForLevel(level));
}

bool FThread::join(int32 timeoutMs)
{
    if (state.load() == kNotStarted || !handle)
        return true;
    const bool ended = handle->wait(timeoutMs);
    if (ended && settings.waitForFinish) {
        while (state.load() != kNotStarted)
            sched_yield();
    }
    return ended;
}

void FThread::terminate()
{
    if (!handle)
        return;
    handle->cancel();
    delete handle;
    handle = nullptr;
}

bool FThread::isCurrentThread() const
{
    return threadId != 0 && threadId == currentSystemThreadId();
}

uint32 FThread::exitCode() const
{
    return handle ? handle->exitCode() : 0;
}

void FThread::saveAffinity()
{
    if (!handle)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(static_cast<pid_t>(threadId), sizeof(set), &set) != 0)
        return;
    // The first group (of 64 processors) that holds one of the thread's processors.
    for (int group = 0; group * 64 < CPU_SETSIZE; ++group) {
        uint64 mask = 0;
        for (int bit = 0; bit < 64 && group * 64 + bit < CPU_SETSIZE; ++bit)
            if (CPU_ISSET(group * 64 + bit, &set))
                mask |= uint64(1) << bit;
        if (mask) {
            savedGroup = static_cast<uint16>(group);
            savedMask = mask;
            break;
        }
    }
    savedIdealProcessor = 0;
}

uint32 FThread::applyAffinity(int32 mode, int64 processorIndex)
{
    if (!handle)
        return static_cast<uint32>(ESRCH);
    cpu_set_t set;
    CPU_ZERO(&set);
    int64 group = 0;
    uint64 mask = 0;
    switch (mode) {
    case 0:
        group = savedGroup;
        mask = savedMask;
        break;
    case 1:
        if (processorIndex < 0)
            return static_cast<uint32>(EINVAL);
        group = processorIndex / 64;
        mask = uint64(1) << (processorIndex % 64);
        break;
    case 2:
        if (processorIndex < 0)
            return static_cast<uint32>(EINVAL);
        group = processorIndex / 64;
        mask = savedMask;
        break;
    default:
        return static_cast<uint32>(EINVAL);
    }
    for (int bit = 0; bit < 64; ++bit) {
        const int64 cpu = group * 64 + bit;
        if ((mask >> bit) & 1) {
            if (cpu >= CPU_SETSIZE)
                return static_cast<uint32>(EINVAL);
            CPU_SET(static_cast<int>(cpu), &set);
        }
    }
    // An ideal processor has no Linux counterpart: the affinity alone is applied.
    if (sched_setaffinity(static_cast<pid_t>(threadId), sizeof(set), &set) != 0)
        return static_cast<uint32>(errno);
    return 0;
}

bool FThread::applyAffinity()
{
    if (!handle)
        return false;
    if (appliedProcessor == -1)
        saveAffinity();
    if (affinityMode < 0 || affinityMode > 2)
        return false;
    if (applyAffinity(affinityMode, affinityProcessor) != 0)
        return false;
    appliedProcessor = affinityMode == 0 ? -1 : affinityProcessor;
    return true;
}

void FThread::setThreadObserver(IThreadObserver* observer)
{
    gObserver.store(observer);
}

bool setProcessPriorityHigh(bool on)
{
    setProcessPriorityClass(on ? kHighPriorityClass : kNormalPriorityClass);
    return true;
}

bool setProcessPriorityAboveNormal(bool on)
{
    setProcessPriorityClass(on ? kAboveNormalPriorityClass : kBelowNormalPriorityClass);
    return true;
}

bool setProcessPriorityBoost(bool /*on*/)
{
    return false;
}

} // namespace Halvorn::Base::Thread
