#pragma once

#include "platform/files/directory_monitor.h"
#include "platform/files/event_stream_linux.h"

#include <set>

namespace Halvorn::FS {

// The monitor that LocalFilesystem::createMonitor hands out. It does not own
// its listeners.
class LocalDirectoryMonitor final : public IDirectoryMonitor
{
public:
    explicit LocalDirectoryMonitor(const IFilesystem* owner);
    ~LocalDirectoryMonitor() override;

    void stop() override;
    bool watch(const std::vector<std::string>& paths) override;
    bool watch(const std::string& path) override;
    bool unwatch(const std::vector<std::string>& paths) override;
    bool unwatch(const std::string& path) override;
    void addListener(IDirectoryMonitorListener* listener) override;
    void removeListener(IDirectoryMonitorListener* listener) override;

    // For tests: whether the worker thread runs.
    bool workerRunning() const { return m_stream.running(); }

private:
    void deliver(ChangeBatch& batch);

    // Declared before the stream so that the stream (and its worker) ends first.
    std::set<IDirectoryMonitorListener*> m_listeners;
    Detail::EventStream m_stream;
};

} // namespace Halvorn::FS
