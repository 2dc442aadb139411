#pragma once

#include "base/types.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

namespace Halvorn {

class CountingSemaphore;

namespace Base::Thread {
class SystemThread;
}

// Work handed to the dispatching thread. Whoever holds an event owns it.
class IEvent
{
public:
    virtual void execute() = 0;
    virtual ~IEvent() = default;
};

// Not owned by the queue. wake is called after every post.
class IQueueNotifier
{
public:
    virtual void wake() = 0;
    // True on the thread that pumps the queue.
    virtual bool isDispatchThread() = 0;

protected:
    ~IQueueNotifier() = default;
};

class CriticalSectionLock
{
public:
    CriticalSectionLock() = default;
    virtual ~CriticalSectionLock() = default;
    virtual void lock() { mutex.lock(); }
    virtual void unlock() { mutex.unlock(); }

private:
    std::recursive_mutex mutex;
};

// Counting semaphore object (maximum 0x7FFFFFFF).
class SemaphoreObject
{
public:
    explicit SemaphoreObject(int32 initialCount);
    virtual ~SemaphoreObject();
    // -1 waits without limit; false without a semaphore.
    virtual bool wait(int32 timeoutMs);
    virtual void signal(int32 count);

    bool isValid() const { return semaphore != nullptr; }

private:
    CountingSemaphore* semaphore;
};

// Events from any thread, run one at a time on the dispatching thread in the order
// they were queued, outside the lock.
class EventQueue
{
public:
    explicit EventQueue(IQueueNotifier* notifier = nullptr);
    // Queued events are deleted without running; their senders are woken.
    virtual ~EventQueue();

    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Takes the event; the notifier is woken.
    virtual void post(IEvent* event);
    // Takes the event. Without a notifier, or on the dispatching thread, the event
    // runs at once and the result is true. Otherwise the sender waits until the
    // dispatching thread has run it (or discarded it) and the result is false;
    // `executed` tells whether it ran.
    virtual bool send(IEvent* event, bool* executed = nullptr);

    // Runs as many steps as entries were queued when it began; later events wait.
    void processAll();
    // One step; returns the number of entries left (0 when it was empty).
    int32 processOne();
    // Deletes every queued event without running it; its sender is woken.
    void clear();

    void setNotifier(IQueueNotifier* newNotifier) { notifier.store(newNotifier); }
    IQueueNotifier* getNotifier() const { return notifier.load(); }

private:
    struct Waiter;
    struct Entry
    {
        IEvent* event;
        Waiter* waiter; // null for posted events
    };

    bool takeFront(Entry& entry, int32* left);
    static void run(const Entry& entry);
    static void discard(const Entry& entry);

    std::deque<Entry> entries;
    CriticalSectionLock* lock;
    std::atomic<IQueueNotifier*> notifier;
};

// The process-wide queue, made on first use, without a notifier until the
// platform services set one.
EventQueue& globalEventQueue();

namespace Model {

// The process-wide queue as other components see it ("Model::IEventQueue").
class IEventQueue
{
public:
    virtual ~IEventQueue() = default;
    virtual void post(IEvent* event) = 0;
    virtual bool send(IEvent* event) = 0;
    virtual bool isDispatchThread() = 0;
};

} // namespace Model

class EventQueueChannel : public Model::IEventQueue
{
public:
    void post(IEvent* event) override;
    bool send(IEvent* event) override;
    bool isDispatchThread() override;
};

class IRunnable
{
public:
    virtual void run() = 0;
    virtual ~IRunnable() = default;
};

// A named thread that runs one runnable, started with a handshake: start returns
// once the thread has named itself and is about to run.
class WorkerThread
{
public:
    virtual ~WorkerThread();
    virtual void start();
    virtual void join();
    // 0 lowest, 2 above normal, anything else normal.
    virtual void setPriority(int32 level);
    // Pins the thread to processor (processor mod 64) when the process may use it.
    virtual void setAffinity(uint32 processor);

    const std::string& getName() const { return name; }
    uint32 getThreadId() const;

private:
    WorkerThread(const char8* name, int32 nameLength, IRunnable* runnable);
    static uint32 entry(void* argument);

    std::string name;
    IRunnable* runnable;
    Base::Thread::SystemThread* handle = nullptr;
    SemaphoreObject* startSignal = nullptr;
    bool started = false;

    friend WorkerThread* createWorkerThread(const char8* name, int32 nameLength, IRunnable* runnable);
};

// Takes the runnable; null (and the runnable deleted) when no thread can be made.
WorkerThread* createWorkerThread(const char8* name, int32 nameLength, IRunnable* runnable);

// A sleep that nothing can end early.
void sleepFor(uint32 ms);
uint32 currentThreadId();
bool isCurrentThread(uint32 id);
// Null when the semaphore cannot be made.
SemaphoreObject* makeSemaphore(int32 initialCount);

} // namespace Halvorn
