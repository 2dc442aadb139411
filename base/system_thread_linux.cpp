#include "base/system_thread_linux.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Halvorn::Base::Thread {

namespace {

std::atomic<uint32> gProcessPriorityClass {kNormalPriorityClass};

// Real-time priority asked for time-critical threads: above ordinary real-time
// helpers, below the audio server's own threads.
constexpr int kTimeCriticalFifoPriority = 60;

bool isRefusal(int error)
{
    return error == EPERM || error == EACCES;
}

} // namespace

uint32 processPriorityClass()
{
    return gProcessPriorityClass.load();
}

void setProcessPriorityClass(uint32 priorityClass)
{
    gProcessPriorityClass.store(priorityClass);
}

uint32 currentSystemThreadId()
{
    return static_cast<uint32>(::syscall(SYS_gettid));
}

int32 niceValueForPriority(int32 priority)
{
    if (priority <= kPriorityLowest)
        return 10;
    if (priority == kPriorityBelowNormal)
        return 5;
    if (priority == kPriorityNormal)
        return 0;
    if (priority == kPriorityAboveNormal)
        return -5;
    return -10;
}

bool applyThreadPriority(uint32 threadId, int32 priority)
{
    const auto tid = static_cast<pid_t>(threadId);
    sched_param parameters {};
    if (priority >= kPriorityTimeCritical) {
        parameters.sched_priority = kTimeCriticalFifoPriority;
        if (sched_setscheduler(tid, SCHED_FIFO | SCHED_RESET_ON_FORK, &parameters) == 0)
            return true;
        if (!isRefusal(errno))
            return false;
        // No real-time right: the highest ordinary step, if allowed.
        priority = kPriorityHighest;
    }
    if (priority <= kPriorityIdle) {
        return sched_setscheduler(tid, SCHED_IDLE, &parameters) == 0 || isRefusal(errno);
    }
    int policy = sched_getscheduler(tid);
    if (policy < 0)
        return false;
    if (policy != SCHED_OTHER && sched_setscheduler(tid, SCHED_OTHER, &parameters) != 0 && !isRefusal(errno))
        return false;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), niceValueForPriority(priority)) == 0)
        return true;
    return isRefusal(errno);
}

struct SystemThread::State
{
    std::mutex mutex;
    std::condition_variable changed;
    Entry entry = nullptr;
    void* argument = nullptr;
    uint32 threadId = 0;
    bool idKnown = false;
    bool gateOpen = false;
    bool abandoned = false;
    bool ended = false;
    uint32 exitCode = 0;
};

namespace {

struct Start
{
    std::shared_ptr<SystemThread::State> state;
};

} // namespace

// Marks the thread as ended however its entry is left (return or forced stop).
struct EndMark
{
    SystemThread::State& state;
    ~EndMark()
    {
        std::lock_guard<std::mutex> guard(state.mutex);
        state.ended = true;
        state.changed.notify_all();
    }
};

static void* runSystemThread(void* argument)
{
    std::unique_ptr<Start> start(static_cast<Start*>(argument));
    std::shared_ptr<SystemThread::State> state = std::move(start->state);
    start.reset();
    {
        std::unique_lock<std::mutex> guard(state->mutex);
        state->threadId = currentSystemThreadId();
        state->idKnown = true;
        state->changed.notify_all();
        state->changed.wait(guard, [&state] { return state->gateOpen || state->abandoned; });
        if (!state->gateOpen) {
            state->ended = true;
            state->changed.notify_all();
            return nullptr;
        }
    }
    EndMark mark {*state};
    const uint32 code = state->entry(state->argument);
    std::lock_guard<std::mutex> guard(state->mutex);
    state->exitCode = code;
    return nullptr;
}

SystemThread* SystemThread::createSuspended(Entry entry, void* argument)
{
    auto state = std::make_shared<State>();
    state->entry = entry;
    state->argument = argument;
    auto* start = new Start {state};
    std::unique_ptr<SystemThread> created(new SystemThread);
    created->state = state;
    if (pthread_create(&created->thread, nullptr, runSystemThread, start) != 0) {
        delete start;
        return nullptr;
    }
    std::unique_lock<std::mutex> guard(state->mutex);
    state->changed.wait(guard, [&state] { return state->idKnown; });
    return created.release();
}

SystemThread::~SystemThread()
{
    bool ended = false;
    {
        std::lock_guard<std::mutex> guard(state->mutex);
        if (!state->gateOpen) {
            state->abandoned = true;
            state->changed.notify_all();
        }
        ended = state->ended || !state->gateOpen;
    }
    // A thread that has ended (or never ran) is reaped; a running one goes on alone.
    if (ended)
        pthread_join(thread, nullptr);
    else
        pthread_detach(thread);
}

void SystemThread::resume()
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->gateOpen = true;
    state->changed.notify_all();
}

bool SystemThread::wait(int32 timeoutMs)
{
    std::unique_lock<std::mutex> guard(state->mutex);
    auto ended = [this] { return state->ended; };
    if (timeoutMs < 0) {
        state->changed.wait(guard, ended);
        return true;
    }
    return state->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), ended);
}

bool SystemThread::hasEnded() const
{
    std::lock_guard<std::mutex> guard(state->mutex);
    return state->ended;
}

void SystemThread::cancel()
{
    if (!hasEnded())
        pthread_cancel(thread);
}

uint32 SystemThread::threadId() const
{
    std::lock_guard<std::mutex> guard(state->mutex);
    return state->threadId;
}

uint32 SystemThread::exitCode() const
{
    std::lock_guard<std::mutex> guard(state->mutex);
    return state->exitCode;
}

} // namespace Halvorn::Base::Thread
