#include "platform/ipc/process_watcher.h"

#include "base/event_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

namespace Halvorn {

namespace {

bool ownedByThisUser(uint32 processId)
{
    struct stat status {};
    const std::string folder = "/proc/" + std::to_string(processId);
    return stat(folder.c_str(), &status) == 0 && status.st_uid == geteuid();
}

std::string executableName(const std::string& link)
{
    std::array<char, PATH_MAX> target {};
    const ssize_t length = readlink(link.c_str(), target.data(), target.size() - 1);
    if (length <= 0)
        return {};
    std::string path(target.data(), size_t(length));
    // The executable of a running program may have been replaced meanwhile.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted))
        path.resize(path.size() - kDeleted.size());
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int openProcess(int64 processId)
{
    return int(syscall(SYS_pidfd_open, pid_t(processId), 0));
}

} // namespace

std::string processNameOf(uint32 processId)
{
    if (processId == 0 || processId > uint32(INT32_MAX) || !ownedByThisUser(processId))
        return {};
    return executableName("/proc/" + std::to_string(processId) + "/exe");
}

std::string currentProcessName()
{
    return executableName("/proc/self/exe");
}

std::string currentProcessIdText()
{
    return std::to_string(getpid());
}

bool isProcessNamed(uint32 processId, const std::string& name)
{
    return processNameOf(processId) == name;
}

class ProcessWatcher::ProcessEndedEvent : public IEvent
{
public:
    ProcessEndedEvent(std::weak_ptr<ProcessWatcher> watcher, uint64 watchNumber)
        : m_watcher(std::move(watcher)), m_watchNumber(watchNumber)
    {
    }
    void execute() override
    {
        // A watcher destroyed before the event ran is simply gone.
        if (std::shared_ptr<ProcessWatcher> watcher = m_watcher.lock())
            watcher->deliver(m_watchNumber);
    }

private:
    std::weak_ptr<ProcessWatcher> m_watcher;
    uint64 m_watchNumber;
};

std::shared_ptr<ProcessWatcher> ProcessWatcher::create()
{
    return std::shared_ptr<ProcessWatcher>(new ProcessWatcher);
}

ProcessWatcher::~ProcessWatcher()
{
    stop();
}

bool ProcessWatcher::watch(int64 processId, Callback callback)
{
    stop();
    if (processId <= 0 || processId > INT32_MAX || !ownedByThisUser(uint32(processId)))
        return false;
    const int processFd = openProcess(processId);
    if (processFd < 0)
        return false;
    const int cancelFd = eventfd(0, EFD_CLOEXEC);
    if (cancelFd < 0) {
        ::close(processFd);
        return false;
    }
    m_processFd = processFd;
    m_cancelFd = cancelFd;
    m_callback = std::move(callback);
    m_pid = processId;
    const uint64 watchNumber = ++m_watchNumber;
    m_wait = std::thread([this, processFd, cancelFd, watchNumber] {
        std::array<pollfd, 2> fds {{{processFd, POLLIN, 0}, {cancelFd, POLLIN, 0}}};
        for (;;) {
            const int ready = poll(fds.data(), fds.size(), -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready > 0 && fds[1].revents == 0 && fds[0].revents != 0)
                processEnded(watchNumber);
            return;
        }
    });
    return true;
}

void ProcessWatcher::processEnded(uint64 watchNumber)
{
    globalEventQueue().post(new ProcessEndedEvent(weak_from_this(), watchNumber));
}

void ProcessWatcher::deliver(uint64 watchNumber)
{
    if (watchNumber != m_watchNumber.load() || !m_callback)
        return;
    // The callback may stop or renew the watch while it runs.
    const Callback callback = m_callback;
    callback(m_pid);
}

void ProcessWatcher::stop()
{
    ++m_watchNumber;
    if (m_wait.joinable()) {
        const uint64_t one = 1;
        (void)!::write(m_cancelFd, &one, sizeof one);
        m_wait.join();
    }
    if (m_cancelFd >= 0)
        ::close(m_cancelFd);
    if (m_processFd >= 0)
        ::close(m_processFd);
    m_cancelFd = -1;
    m_processFd = -1;
    m_pid = -1;
}

} // namespace Halvorn
