#pragma once

// Watching local folders, with all their subfolders, for entries that are
// created, removed, changed or renamed. Listeners receive each burst of
// changes as one ChangeBatch on the monitor's worker thread, with the
// process-wide monitor lock held (a listener may call watch, unwatch,
// addListener and removeListener from there).

#include <cstdint>
#include <string>
#include <vector>

namespace Halvorn::FS {

class IFilesystem;

enum class ChangeKind : int32_t {
    Added = 0,
    Removed = 1,
    Modified = 2,
    Rename = 3,
    // Anything else; also sent with the watched folder's path when the system
    // dropped changes because too many arrived at once.
    Other = 5,
};

struct ChangeEvent
{
    ChangeKind kind = ChangeKind::Other;
    std::string path;    // generic form
    std::string oldPath; // renames only
    friend bool operator==(const ChangeEvent&, const ChangeEvent&) = default;
};

struct ChangeBatch
{
    const IFilesystem* owner = nullptr;
    std::vector<ChangeEvent> events; // in the order the system reported them
    int64_t time = 0;                // 100-ns ticks since 1970-01-01 UTC
};

class IDirectoryMonitorListener
{
public:
    virtual ~IDirectoryMonitorListener() = default;
    virtual void onEvents(const ChangeBatch& batch) = 0;
};

class IDirectoryMonitor
{
public:
    virtual ~IDirectoryMonitor() = default;
    // Kept for the interface's order of operations; does nothing.
    virtual void reserved() {}
    // Final: no batch is delivered afterwards.
    virtual void stop() = 0;
    // Folders are counted: watching one twice needs two unwatch calls. A
    // folder that cannot be watched is skipped; the answer is always true.
    virtual bool watch(const std::vector<std::string>& paths) = 0;
    virtual bool watch(const std::string& path) = 0;
    virtual bool unwatch(const std::vector<std::string>& paths) = 0;
    virtual bool unwatch(const std::string& path) = 0;
    // Not owned; a listener is held once.
    virtual void addListener(IDirectoryMonitorListener* listener) = 0;
    virtual void removeListener(IDirectoryMonitorListener* listener) = 0;
};

} // namespace Halvorn::FS
