#pragma once

// Processes by id, and ProcessWatcher: the end of one watched process is
// reported on the thread that made the watcher (through the component base's
// event queue, drained there every 120 ms), never on a system thread.
//
// Only processes of this user count: a process of another user has no name
// here and cannot be watched, as if the system had refused access.

#include "base/event_queue_pump.h"
#include "base/types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Halvorn {

class IQueueNotifier;

// The file name of the process's executable (UTF-8); empty when there is no
// such process or it belongs to another user.
std::string processNameOf(uint32 processId);
std::string currentProcessName();
std::string currentProcessIdText();
// Exactly equal names, letter case included; a process that cannot be
// opened matches only an empty name.
bool isProcessNamed(uint32 processId, const std::string& name);

class ProcessWatcher : public std::enable_shared_from_this<ProcessWatcher>
{
public:
    using Callback = std::function<void(int64 processId)>;

    static std::shared_ptr<ProcessWatcher> create();
    virtual ~ProcessWatcher();

    ProcessWatcher(const ProcessWatcher&) = delete;
    ProcessWatcher& operator=(const ProcessWatcher&) = delete;

    // Watches one process (an earlier watch ends first). False when the
    // process cannot be opened or waited for; nothing is then registered.
    virtual bool watch(int64 processId, Callback callback);
    // Ends the watch; waits while the end of the process is being posted.
    // No callback follows a stop, even for an end posted before it.
    virtual void stop();

    int64 pid() const { return m_pid; }
    EventQueuePump& pump() { return m_pump; }

private:
    class ProcessEndedEvent;
    ProcessWatcher() = default;
    // On the wait thread, once, when the process has ended.
    void processEnded(uint64 watchNumber);
    void deliver(uint64 watchNumber);

    int m_processFd = -1;
    int m_cancelFd = -1;
    std::thread m_wait;
    Callback m_callback;
    int64 m_pid = -1;
    // Changes with every watch and stop: a posted end of an older watch is void.
    std::atomic<uint64> m_watchNumber {0};
    EventQueuePump m_pump;
};

} // namespace Halvorn
