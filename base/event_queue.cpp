#include "base/event_queue.h"

#include "base/counting_semaphore.h"
#include "base/system_thread_linux.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>

namespace Halvorn {

using Base::Thread::SystemThread;

// A sender waiting for its event; told whether the event ran.
struct EventQueue::Waiter
{
    SemaphoreObject signal {0};
    std::atomic<bool> executed {false};
};

SemaphoreObject::SemaphoreObject(int32 initialCount)
    : semaphore(initialCount < 0 ? nullptr : new CountingSemaphore(initialCount))
{
}

SemaphoreObject::~SemaphoreObject()
{
    delete semaphore;
}

bool SemaphoreObject::wait(int32 timeoutMs)
{
    return semaphore && semaphore->wait(timeoutMs < 0 ? -1 : timeoutMs);
}

void SemaphoreObject::signal(int32 count)
{
    if (semaphore)
        semaphore->release(count);
}

EventQueue::EventQueue(IQueueNotifier* queueNotifier) : lock(new CriticalSectionLock), notifier(queueNotifier) {}

EventQueue::~EventQueue()
{
    delete lock;
    lock = nullptr;
    for (const Entry& entry : entries)
        discard(entry);
    entries.clear();
}

void EventQueue::post(IEvent* event)
{
    if (!event)
        return;
    lock->lock();
    entries.push_back({event, nullptr});
    lock->unlock();
    if (IQueueNotifier* current = notifier.load())
        current->wake();
}

bool EventQueue::send(IEvent* event, bool* executed)
{
    if (executed)
        *executed = false;
    if (!event)
        return false;
    IQueueNotifier* current = notifier.load();
    if (!current || current->isDispatchThread()) {
        event->execute();
        delete event;
        if (executed)
            *executed = true;
        return true;
    }
    auto* waiter = new Waiter;
    if (!waiter->signal.isValid()) {
        // Nothing to wait on: the event runs later, like a posted one.
        delete waiter;
        post(event);
        return false;
    }
    lock->lock();
    entries.push_back({event, waiter});
    lock->unlock();
    current->wake();
    waiter->signal.wait(-1);
    if (executed)
        *executed = waiter->executed.load();
    delete waiter;
    return false;
}

bool EventQueue::takeFront(Entry& entry, int32* left)
{
    lock->lock();
    const bool taken = !entries.empty();
    if (taken) {
        entry = entries.front();
        entries.pop_front();
    }
    if (left)
        *left = static_cast<int32>(entries.size());
    lock->unlock();
    return taken;
}

void EventQueue::run(const Entry& entry)
{
    entry.event->execute();
    if (entry.waiter) {
        entry.waiter->executed.store(true);
        entry.waiter->signal.signal(1); // the sender may delete the waiter from here on
    }
    delete entry.event;
}

void EventQueue::discard(const Entry& entry)
{
    delete entry.event;
    if (entry.waiter) {
        entry.waiter->executed.store(false);
        entry.waiter->signal.signal(1);
    }
}

void EventQueue::processAll()
{
    lock->lock();
    const size_t steps = entries.size();
    lock->unlock();
    for (size_t step = 0; step < steps; ++step) {
        Entry entry {};
        if (takeFront(entry, nullptr))
            run(entry);
    }
}

int32 EventQueue::processOne()
{
    Entry entry {};
    int32 left = 0;
    if (!takeFront(entry, &left))
        return 0;
    run(entry);
    return left;
}

void EventQueue::clear()
{
    std::deque<Entry> taken;
    lock->lock();
    taken.swap(entries);
    lock->unlock();
    for (const Entry& entry : taken)
        discard(entry);
}

EventQueue& globalEventQueue()
{
    static EventQueue queue(nullptr);
    return queue;
}

void EventQueueChannel::post(IEvent* event)
{
    globalEventQueue().post(event);
}

bool EventQueueChannel::send(IEvent* event)
{
    return globalEventQueue().send(event);
}

bool EventQueueChannel::isDispatchThread()
{
    IQueueNotifier* current = globalEventQueue().getNotifier();
    return current && current->isDispatchThread();
}

WorkerThread::WorkerThread(const char8* threadName, int32 nameLength, IRunnable* threadRunnable)
    : name(threadName ? std::string(threadName, nameLength < 0 ? std::strlen(threadName) : static_cast<size_t>(nameLength))
                      : std::string()),
      runnable(threadRunnable)
{
}

WorkerThread::~WorkerThread()
{
    delete handle;
    delete startSignal;
    delete runnable;
}

uint32 WorkerThread::entry(void* argument)
{
    auto* self = static_cast<WorkerThread*>(argument);
    // Debuggers and the system show at most 15 bytes of a thread's name.
    const std::string shortName = self->name.substr(0, 15);
    pthread_setname_np(pthread_self(), shortName.c_str());
    self->startSignal->signal(1);
    if (self->runnable)
        self->runnable->run();
    return 0;
}

void WorkerThread::start()
{
    if (!handle || started)
        return;
    started = true;
    startSignal = new SemaphoreObject(0);
    handle->resume();
    startSignal->wait(-1);
    delete startSignal;
    startSignal = nullptr;
}

void WorkerThread::join()
{
    if (handle)
        handle->wait(-1);
}

void WorkerThread::setPriority(int32 level)
{
    if (!handle)
        return;
    int32 priority = Base::Thread::kPriorityNormal;
    if (level == 0)
        priority = Base::Thread::kPriorityLowest;
    else if (level == 2)
        priority = Base::Thread::kPriorityAboveNormal;
    Base::Thread::applyThreadPriority(handle->threadId(), priority);
}

void WorkerThread::setAffinity(uint32 processor)
{
    if (!handle)
        return;
    cpu_set_t processSet;
    CPU_ZERO(&processSet);
    if (sched_getaffinity(0, sizeof(processSet), &processSet) != 0)
        return;
    const int cpu = static_cast<int>(processor % 64);
    if (!CPU_ISSET(cpu, &processSet))
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(static_cast<pid_t>(handle->threadId()), sizeof(one), &one);
}

uint32 WorkerThread::getThreadId() const
{
    return handle ? handle->threadId() : 0;
}

WorkerThread* createWorkerThread(const char8* name, int32 nameLength, IRunnable* runnable)
{
    auto* worker = new WorkerThread(name, nameLength, runnable);
    worker->handle = SystemThread::createSuspended(&WorkerThread::entry, worker);
    if (!worker->handle) {
        delete worker;
        return nullptr;
    }
    return worker;
}

void sleepFor(uint32 ms)
{
    static CountingSemaphore neverSignalled(0);
    neverSignalled.wait(static_cast<int32>(std::min<uint32>(ms, 0x7FFFFFFF)));
}

uint32 currentThreadId()
{
    return Base::Thread::currentSystemThreadId();
}

bool isCurrentThread(uint32 id)
{
    return id == currentThreadId();
}

SemaphoreObject* makeSemaphore(int32 initialCount)
{
    auto* semaphore = new SemaphoreObject(initialCount);
    if (!semaphore->isValid()) {
        delete semaphore;
        return nullptr;
    }
    return semaphore;
}

} // namespace Halvorn
