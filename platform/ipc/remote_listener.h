#pragma once

// Wake-ups from other processes: a thread waits on a named event and calls a
// callback each time the event is set. The callback runs on the listener
// thread; users hand work over to their own threads.

#include "base/iptr.h"
#include "base/thread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Halvorn {

class IIPCSemaphore;

// Takes the event's name.
using RemoteTriggerCallback = std::function<void(const char* eventName)>;

class RemoteListenerThread : public Base::Thread::FThread
{
public:
    RemoteListenerThread();
    // Stops a thread that still waits (post and join), so it never outlives
    // the object.
    ~RemoteListenerThread() override;

    // False when already running or the event cannot be had; the callback is
    // then dropped and no thread starts.
    bool start(const std::string& eventName, RemoteTriggerCallback callback);
    // Ends listening: the wake-up it causes here calls no callback, while
    // listeners of the same name elsewhere do wake. False when not running.
    bool stop();
    // Sets the event; with suppress the wake-up here calls no callback.
    bool trigger(bool suppress);

    // 0 when stopped, 1 when a wait failed, 2 when stopped while waking.
    uint32 run() override;

    bool isRunning() const { return running.load(); }

private:
    using FThread::start;

    IPtr<IIPCSemaphore> semaphore;
    RemoteTriggerCallback callback;
    std::string eventName;
    std::atomic<bool> running {false};
    std::atomic<bool> suppressNext {false};
};

// The owner users keep: at most one listening thread.
class RemoteListener
{
public:
    RemoteListener();
    ~RemoteListener();

    // Replaces a previous listener (stopped and joined first) and starts a new one.
    bool listen(const std::string& eventName, RemoteTriggerCallback callback);
    bool stop();
    bool trigger(bool suppress);

    bool isListening() const { return thread && thread->isRunning(); }

private:
    std::unique_ptr<RemoteListenerThread> thread;
};

} // namespace Halvorn
