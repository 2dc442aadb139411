#include "platform/ipc/remote_listener.h"

#include "platform/ipc/ipc_semaphore.h"

namespace Halvorn {

namespace {

constexpr char8 kThreadName[] = "com.halvorn.remote.triggerlistener";

} // namespace

RemoteListenerThread::RemoteListenerThread() : FThread(kThreadName) {}

RemoteListenerThread::~RemoteListenerThread()
{
    stop();
    join(-1);
}

bool RemoteListenerThread::start(const std::string& name, RemoteTriggerCallback newCallback)
{
    if (running.load())
        return false;
    semaphore.reset(WinIPCSemaphore::create(), false);
    if (!semaphore || semaphore->open(name.c_str(), true) != 0)
        return false;
    eventName = name;
    callback = std::move(newCallback);
    running.store(true);
    if (FThread::start() != 1) {
        running.store(false);
        return false;
    }
    return true;
}

uint32 RemoteListenerThread::run()
{
    // running was set by start, before the thread existed, so that a stop
    // right after the start cannot be undone here.
    while (running.load()) {
        if (!semaphore->wait())
            return 1; // running stays set, so that stop still posts and joins
        if (!running.load())
            return 2;
        // Taken before the callback: a trigger that arrives while the callback
        // runs keeps its own flag for its own wake-up.
        const bool suppressed = suppressNext.exchange(false);
        if (callback && !suppressed)
            callback(eventName.c_str());
    }
    return 0;
}

bool RemoteListenerThread::stop()
{
    if (!running.load())
        return false;
    running.store(false);
    if (!semaphore)
        return false;
    suppressNext.store(true);
    if (!semaphore->post())
        return false;
    join(-1);
    semaphore.reset();
    return true;
}

bool RemoteListenerThread::trigger(bool suppress)
{
    if (!semaphore)
        return false;
    suppressNext.store(suppress);
    return semaphore->post();
}

RemoteListener::RemoteListener() = default;

RemoteListener::~RemoteListener() = default;

bool RemoteListener::listen(const std::string& eventName, RemoteTriggerCallback callback)
{
    auto next = std::make_unique<RemoteListenerThread>();
    thread.reset(); // the previous listener is stopped and joined by its destructor
    thread = std::move(next);
    return thread->start(eventName, std::move(callback));
}

bool RemoteListener::stop()
{
    return thread && thread->stop();
}

bool RemoteListener::trigger(bool suppress)
{
    return thread && thread->trigger(suppress);
}

} // namespace Halvorn
