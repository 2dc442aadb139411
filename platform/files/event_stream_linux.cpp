#include "platform/files/event_stream_linux.h"

#include "foundation/logging/log_categories.h"
#include "platform/files/local_filesystem.h"
#include "platform/files/native_path.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Halvorn::FS::Detail {

namespace {

// Names, folder names, writes and (for time stamps set from outside) attributes.
constexpr uint32_t kChangeMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO;
constexpr size_t kBufferSize = 4096;

std::string joinRelative(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

bool isSameOrBelow(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

int64_t nowTicks()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

} // namespace

std::recursive_mutex& monitorLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::vector<RawNotification> parseNotifications(const uint8_t* buffer, size_t bytes)
{
    std::vector<RawNotification> records;
    size_t at = 0;
    while (at + sizeof(inotify_event) <= bytes) {
        inotify_event header;
        std::memcpy(&header, buffer + at, sizeof header);
        const size_t end = at + sizeof header + header.len;
        if (end > bytes)
            break;
        RawNotification record;
        record.watch = header.wd;
        record.mask = header.mask;
        record.cookie = header.cookie;
        // The name is padded with NULs up to its aligned length.
        const char* name = reinterpret_cast<const char*>(buffer + at + sizeof header);
        record.name.assign(name, strnlen(name, header.len));
        records.push_back(std::move(record));
        at = end;
    }
    return records;
}

ChangeBatch buildChangeBatch(const std::string& folder, const std::vector<NotificationRecord>& records,
                             const std::function<bool(const std::string&)>& exists)
{
    ChangeBatch batch;
    batch.time = nowTicks();
    const Path base(folder);
    auto fullPath = [&](const NotificationRecord& r) { return base.joined(Path(r.name)).str(); };
    for (size_t i = 0; i < records.size();) {
        const NotificationRecord& record = records[i];
        const NotificationRecord* next = i + 1 < records.size() ? &records[i + 1] : nullptr;
        if (record.action == 4 && next && next->action == 5 && next->cookie == record.cookie) {
            batch.events.push_back({ChangeKind::Rename, fullPath(*next), fullPath(record)});
            i += 2;
            continue;
        }
        ChangeKind kind = ChangeKind::Other;
        switch (record.action) {
        case 1:
            kind = ChangeKind::Added;
            break;
        case 2:
            kind = ChangeKind::Removed;
            break;
        case 3:
            kind = ChangeKind::Modified;
            break;
        case 4:
        case 5:
            kind = exists(fullPath(record)) ? ChangeKind::Added : ChangeKind::Removed;
            break;
        default:
            break;
        }
        batch.events.push_back({kind, fullPath(record), {}});
        ++i;
    }
    return batch;
}

struct EventStream::WatchedDirectory
{
    explicit WatchedDirectory(std::string folder) : path(std::move(folder)), native(toNativePath(path)) {}
    ~WatchedDirectory()
    {
        if (fd >= 0)
            ::close(fd);
    }

    bool open()
    {
        fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0)
            return false;
        // The watched folder itself may be reached through a symbolic link.
        rootWatch = ::inotify_add_watch(fd, native.c_str(), kChangeMask | IN_ONLYDIR);
        if (rootWatch < 0)
            return false;
        folders[rootWatch] = {};
        addSubfolders({}, nullptr);
        return true;
    }

    // Watches every folder below relative (links to folders are not entered);
    // found, when given, receives an added record for each entry met.
    void addSubfolders(const std::string& relative, std::vector<NotificationRecord>* found)
    {
        const std::string start = relative.empty() ? native : native + "/" + relative;
        std::error_code error;
        for (fs::recursive_directory_iterator it(start, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            const std::string sub = it->path().string().substr(native.size() + 1);
            if (found)
                found->push_back({1, sub, 0});
            std::error_code typeError;
            if (it->symlink_status(typeError).type() == fs::file_type::directory)
                addWatch(sub);
        }
    }

    void addWatch(const std::string& relative)
    {
        const std::string folder = native + "/" + relative;
        const int watch = ::inotify_add_watch(fd, folder.c_str(), kChangeMask | IN_ONLYDIR | IN_DONT_FOLLOW);
        if (watch >= 0)
            folders[watch] = relative;
    }

    void addTree(const std::string& relative, std::vector<NotificationRecord>* found)
    {
        addWatch(relative);
        addSubfolders(relative, found);
    }

    void forgetTree(const std::string& relative)
    {
        for (auto it = folders.begin(); it != folders.end();) {
            if (it->first != rootWatch && isSameOrBelow(it->second, relative)) {
                ::inotify_rm_watch(fd, it->first);
                it = folders.erase(it);
            } else {
                ++it;
            }
        }
    }

    void renameTree(const std::string& from, const std::string& to)
    {
        for (auto& [watch, folder] : folders) {
            if (watch != rootWatch && isSameOrBelow(folder, from))
                folder = to + folder.substr(from.size());
        }
    }

    const std::string path; // generic text, the key of the watch table
    const std::string native;
    int fd = -1;
    int rootWatch = -1;
    uint32_t useCount = 1;
    std::map<int, std::string> folders; // watch → folder relative to path ("" for path)
    alignas(inotify_event) uint8_t buffer[kBufferSize];
};

EventStream::EventStream(const IFilesystem* owner, Callback callback)
    : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_owner(owner)
    , m_callback(std::move(callback))
{
}

EventStream::~EventStream()
{
    stop();
    m_callback = nullptr;
    m_table.clear();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool EventStream::running() const
{
    std::lock_guard guard(monitorLock());
    return m_running;
}

void EventStream::wake()
{
    const uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof one);
}

bool EventStream::watch(const std::vector<std::string>& paths)
{
    std::lock_guard guard(monitorLock());
    bool added = false;
    for (const std::string& path : paths) {
        const auto found = m_table.find(path);
        if (found != m_table.end()) {
            ++found->second->useCount;
            continue;
        }
        auto directory = std::make_shared<WatchedDirectory>(path);
        if (!directory->open()) {
            qCInfo(LogFileSystem) << "Folder not watched:" << path.c_str() << std::strerror(errno);
            continue;
        }
        m_table.emplace(path, std::move(directory));
        added = true;
    }
    if (added) {
        if (m_running)
            wake(); // the worker polls the new folder from its next round on
        else
            start();
    }
    return true;
}

bool EventStream::unwatch(const std::vector<std::string>& paths)
{
    std::lock_guard guard(monitorLock());
    bool removed = false;
    for (const std::string& path : paths) {
        const auto found = m_table.find(path);
        if (found == m_table.end())
            continue;
        if (found->second->useCount > 1) {
            --found->second->useCount;
        } else {
            m_table.erase(found);
            removed = true;
        }
    }
    if (removed && m_running)
        wake();
    return true;
}

void EventStream::start()
{
    // A worker that has ended cleared m_running under the lock and takes it no
    // more, so joining it here cannot wait for us.
    if (m_thread && m_thread->joinable() && m_thread->get_id() != std::this_thread::get_id())
        m_thread->join();
    else if (m_thread && m_thread->joinable())
        m_thread->detach();
    m_running = true;
    m_thread = std::make_unique<std::thread>([this] { run(); });
}

void EventStream::stop()
{
    m_stopRequested.exchange(true);
    std::unique_ptr<std::thread> thread;
    {
        std::lock_guard guard(monitorLock());
        if (m_running)
            wake();
        thread = std::move(m_thread);
    }
    if (!thread || !thread->joinable())
        return;
    if (thread->get_id() == std::this_thread::get_id())
        thread->detach(); // stopped from a listener: the loop ends after it returns
    else
        thread->join();
}

void EventStream::run()
{
    for (;;) {
        std::vector<std::shared_ptr<WatchedDirectory>> directories;
        std::vector<pollfd> descriptors;
        {
            std::lock_guard guard(monitorLock());
            if (m_stopRequested || m_table.empty()) {
                m_running = false;
                return;
            }
            descriptors.push_back({m_wakeFd, POLLIN, 0});
            for (const auto& [path, directory] : m_table) {
                directories.push_back(directory);
                descriptors.push_back({directory->fd, POLLIN, 0});
            }
        }
        if (::poll(descriptors.data(), descriptors.size(), -1) < 0 && errno != EINTR)
            continue;
        if (m_stopRequested)
            continue; // ends at the top, under the lock
        std::lock_guard guard(monitorLock());
        if (descriptors[0].revents & POLLIN) {
            uint64_t count;
            (void)!::read(m_wakeFd, &count, sizeof count);
        }
        for (size_t i = 0; i < directories.size(); ++i) {
            if (!(descriptors[i + 1].revents & POLLIN))
                continue;
            const auto current = m_table.find(directories[i]->path);
            // A folder unwatched meanwhile delivers nothing more.
            if (current != m_table.end() && current->second == directories[i])
                handleReadable(directories[i]);
        }
    }
}

void EventStream::handleReadable(const std::shared_ptr<WatchedDirectory>& directory)
{
    const ssize_t bytes = ::read(directory->fd, directory->buffer, sizeof directory->buffer);
    if (bytes <= 0)
        return;
    std::vector<NotificationRecord> records;
    std::map<uint32_t, std::string> movedAwayFolders; // cookie → relative path
    bool closed = false;
    for (const RawNotification& raw : parseNotifications(directory->buffer, static_cast<size_t>(bytes))) {
        if (raw.mask & IN_Q_OVERFLOW) {
            records.push_back({0, {}, 0}); // changes were lost: tell the listeners to look again
            continue;
        }
        if (raw.mask & IN_IGNORED) {
            directory->folders.erase(raw.watch);
            closed = closed || raw.watch == directory->rootWatch;
            continue;
        }
        const auto folder = directory->folders.find(raw.watch);
        if (folder == directory->folders.end() || raw.name.empty())
            continue;
        const std::string relative = joinRelative(folder->second, raw.name);
        const bool isFolder = raw.mask & IN_ISDIR;
        if (raw.mask & IN_CREATE) {
            records.push_back({1, relative, 0});
            // Entries made in a new folder before its watch existed are reported too.
            if (isFolder)
                directory->addTree(relative, &records);
        } else if (raw.mask & IN_DELETE) {
            records.push_back({2, relative, 0});
        } else if (raw.mask & IN_MOVED_FROM) {
            records.push_back({4, relative, raw.cookie});
            if (isFolder)
                movedAwayFolders[raw.cookie] = relative;
        } else if (raw.mask & IN_MOVED_TO) {
            records.push_back({5, relative, raw.cookie});
            if (isFolder) {
                const auto from = movedAwayFolders.find(raw.cookie);
                if (from != movedAwayFolders.end()) {
                    directory->renameTree(from->second, relative);
                    movedAwayFolders.erase(from);
                } else {
                    directory->addTree(relative, nullptr);
                }
            }
        } else if (raw.mask & (IN_MODIFY | IN_ATTRIB)) {
            records.push_back({3, relative, 0});
        }
    }
    // Folders moved out of the tree are no longer ours to watch.
    for (const auto& [cookie, relative] : movedAwayFolders)
        directory->forgetTree(relative);

    if (!records.empty() && m_callback) {
        ChangeBatch batch = buildChangeBatch(directory->path, records, [](const std::string& path) {
            const Expected<bool> present = LocalFilesystem::instance().exists(Path(path));
            return present && *present;
        });
        batch.owner = m_owner;
        m_callback(batch);
    }
    if (closed) {
        // The watched folder itself is gone.
        const auto current = m_table.find(directory->path);
        if (current != m_table.end() && current->second == directory)
            m_table.erase(current);
    }
}

} // namespace Halvorn::FS::Detail
