#pragma once

// The worker of one directory monitor. Each watched folder has its own
// inotify instance with one watch per folder of its tree; the worker polls
// them together with a wake-up descriptor and turns each read into one batch.

#include "platform/files/directory_monitor.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Halvorn::FS::Detail {

// The lock of all monitors of the process: watch tables, use counts and
// listener sets. Recursive, so that listeners may call back in.
std::recursive_mutex& monitorLock();

// One raw record of an inotify read.
struct RawNotification
{
    int watch = 0;
    uint32_t mask = 0;
    uint32_t cookie = 0;
    std::string name; // relative to the watch's folder; may be empty
};

// Splits a buffer of inotify records; a record that does not fit in the
// bytes given ends the split (the records before it are kept).
std::vector<RawNotification> parseNotifications(const uint8_t* buffer, size_t bytes);

// A change of one entry in the terms of the monitor: action 1 added,
// 2 removed, 3 modified, 4 old name, 5 new name of a rename, 0 lost changes.
struct NotificationRecord
{
    uint32_t action = 0;
    std::string name; // relative to the watched folder, "/" separators
    uint32_t cookie = 0;
};

// Pairs an old name directly followed by its new name into a rename; a lone
// rename record becomes added or removed by whether its path exists now.
ChangeBatch buildChangeBatch(const std::string& folder, const std::vector<NotificationRecord>& records,
                             const std::function<bool(const std::string&)>& exists);

class EventStream
{
public:
    using Callback = std::function<void(ChangeBatch&)>;

    EventStream(const IFilesystem* owner, Callback callback);
    ~EventStream();
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    bool watch(const std::vector<std::string>& paths);
    bool unwatch(const std::vector<std::string>& paths);
    void stop();

    // For tests: whether a worker thread is running.
    bool running() const;

private:
    struct WatchedDirectory;

    void start();
    void run();
    void wake();
    void handleReadable(const std::shared_ptr<WatchedDirectory>& directory);

    std::unique_ptr<std::thread> m_thread;
    bool m_running = false;
    std::atomic<bool> m_stopRequested {false};
    int m_wakeFd = -1;
    std::map<std::string, std::shared_ptr<WatchedDirectory>> m_table;
    const IFilesystem* m_owner;
    Callback m_callback;
};

} // namespace Halvorn::FS::Detail
