#include "platform/files/local_directory_monitor.h"

namespace Halvorn::FS {

LocalDirectoryMonitor::LocalDirectoryMonitor(const IFilesystem* owner)
    : m_stream(owner, [this](ChangeBatch& batch) { deliver(batch); })
{
}

LocalDirectoryMonitor::~LocalDirectoryMonitor() = default;

void LocalDirectoryMonitor::stop()
{
    m_stream.stop();
}

bool LocalDirectoryMonitor::watch(const std::vector<std::string>& paths)
{
    return m_stream.watch(paths);
}

bool LocalDirectoryMonitor::watch(const std::string& path)
{
    return watch(std::vector<std::string> {path});
}

bool LocalDirectoryMonitor::unwatch(const std::vector<std::string>& paths)
{
    return m_stream.unwatch(paths);
}

bool LocalDirectoryMonitor::unwatch(const std::string& path)
{
    return unwatch(std::vector<std::string> {path});
}

void LocalDirectoryMonitor::addListener(IDirectoryMonitorListener* listener)
{
    std::lock_guard guard(Detail::monitorLock());
    m_listeners.insert(listener);
}

void LocalDirectoryMonitor::removeListener(IDirectoryMonitorListener* listener)
{
    std::lock_guard guard(Detail::monitorLock());
    m_listeners.erase(listener);
}

// Worker thread, monitor lock held. A listener may add or remove listeners
// (itself included) while the batch goes round: the walk goes over a copy and
// skips those removed meanwhile.
void LocalDirectoryMonitor::deliver(ChangeBatch& batch)
{
    const std::set<IDirectoryMonitorListener*> listeners = m_listeners;
    for (IDirectoryMonitorListener* listener : listeners) {
        if (m_listeners.count(listener))
            listener->onEvents(batch);
    }
}

} // namespace Halvorn::FS
