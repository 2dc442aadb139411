#include "platform/ipc/service_discovery.h"

#include "base/event_queue.h"
#include "platform/files/filesystem_registry.h"
#include "platform/files/uri.h"
#include "platform/files/uri_filesystem.h"
#include "platform/ipc/ipc_semaphore.h"
#include "platform/ipc/process_watcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Halvorn::Sarvello {

using Core::URI;

namespace {

// Writes nothing in this build; kept so that every step has its trace line.
void trace(const char* /*format*/, const std::string& /*serviceName*/) {}

// A service name becomes a file name: no separators, no "." or "..".
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
           && name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// A folder only this user can change.
bool isPrivateFolder(const std::string& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
        return false;
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && chmod(path.c_str(), S_IRWXU) != 0)
        return false;
    return true;
}

// The user's runtime folder when the session has one, else the temporary folder.
Path baseFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat status {};
        if (stat(runtime, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid())
            return Path(runtime);
    }
    const FS::IFilesystem* local = FS::localFilesystem();
    return local ? local->tempDirectory() : Path();
}

std::optional<int64> parseProcessId(std::string_view line)
{
    size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < line.size() && (line[at] == '+' || line[at] == '-'))
        negative = line[at++] == '-';
    int64 value = 0;
    const size_t digits = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
        value = value * 10 + (line[at++] - '0');
        if (value > int64(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (at == digits)
        return std::nullopt;
    value = negative ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return value;
}

class RescanEvent : public IEvent
{
public:
    RescanEvent(std::weak_ptr<ServiceDiscovery*> discovery, std::string name)
        : m_discovery(std::move(discovery)), m_name(std::move(name))
    {
    }
    void execute() override
    {
        if (std::shared_ptr<ServiceDiscovery*> discovery = m_discovery.lock())
            (*discovery)->rescanService(m_name);
    }

private:
    std::weak_ptr<ServiceDiscovery*> m_discovery;
    std::string m_name;
};

} // namespace

ServiceDiscovery::ServiceDiscovery() : m_self(std::make_shared<ServiceDiscovery*>(this)) {}

ServiceDiscovery::~ServiceDiscovery()
{
    m_self.reset();
    m_listener.stop();
}

void ServiceDiscovery::initialize(const ServiceKey& own)
{
    m_ownName = own.name;
    m_folder = Path();
    const Path base = baseFolder();
    if (!base.empty()) {
        const Path parent = base / Path("Halvorn");
        const Path folder = parent / Path("ServiceDiscovery");
        FS::URIFilesystem& files = FS::uriFilesystem();
        const URI uri = URI::fromPath(folder);
        const FS::Expected<bool> exists = files.exists(uri);
        if (!exists || !*exists)
            files.createDirectories(uri);
        if (isPrivateFolder(parent.str()) && isPrivateFolder(folder.str()))
            m_folder = folder;
    }
    m_processWatcher = ProcessWatcher::create();
}

void ServiceDiscovery::registerService(const ServiceKey& key)
{
    Service service;
    service.processId = getpid();
    service.processName = currentProcessName();
    service.serviceName = key.name;
    service.serviceType = key.type;
    if (!m_folder.empty() && isPlainFileName(m_ownName))
        service.path = m_folder / Path(m_ownName);

    if (!service.path.empty()) {
        // Written beside the file and renamed, so a reader never sees half a file.
        const std::string text = service.processName + "\n" + std::to_string(service.processId) + "\n"
                                 + service.serviceType + "\n";
        const std::string partial = (m_folder / Path("." + m_ownName + ".partial")).str();
        const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        if (fd >= 0)
            written = ::close(fd) == 0 && written;
        if (!written || ::rename(partial.c_str(), service.path.c_str()) != 0)
            ::unlink(partial.c_str());
    }

    m_services.push_back(service);
    notify(service, true);
    signal(key.name);
    trace("Sarvello service %s registered \n", key.name);
}

void ServiceDiscovery::unregisterService(const ServiceKey& key)
{
    std::vector<Service> withdrawn;
    for (const Service& service : m_services)
        if (service.serviceName == key.name && service.serviceType == key.type)
            withdrawn.push_back(service);
    for (const Service& service : withdrawn) {
        notify(service, false);
        if (!service.path.empty())
            FS::uriFilesystem().remove(URI::fromPath(service.path));
        signal(service.serviceName);
        trace("Sarvello service %s unregistered \n", service.serviceName);
    }
    std::erase_if(m_services, [&key](const Service& service) {
        return service.serviceName == key.name && service.serviceType == key.type;
    });
}

void ServiceDiscovery::watchService(const ServiceKey& key, ServiceCallback available, ServiceCallback unavailable)
{
    m_watchers.push_back({key.name, key.type, std::move(available), std::move(unavailable)});
    activateRemoteListener(key.name);
}

bool ServiceDiscovery::unwatchService(const ServiceKey& key)
{
    deactivateRemoteListener();
    return std::erase_if(m_watchers, [&key](const Watcher& watcher) {
               return watcher.name == key.name && watcher.type == key.type;
           })
           > 0;
}

void ServiceDiscovery::scanForAvailableServiceFiles()
{
    if (m_folder.empty())
        return;
    // Collected first: offering a service runs callbacks, which must not
    // run inside the directory walk.
    std::vector<Path> live;
    FS::uriFilesystem().visitEntries(URI::fromPath(m_folder), FS::NoIterationOption,
                                     [&live](const FS::DirectoryEntry& entry) {
                                         const Path path(entry.path);
                                         if (path.fileName().starts_with(kNamePrefix)) {
                                             const std::optional<Service> service = readServiceFile(path);
                                             if (service && isAlive(*service))
                                                 live.push_back(path);
                                         }
                                         return true;
                                     });
    for (const Path& path : live)
        onServiceAvailable(path);
}

void ServiceDiscovery::onServiceAvailable(const Path& path)
{
    if (path.fileName() == m_ownName)
        return;
    const std::optional<Service> service = readServiceFile(path);
    if (!service || !isAlive(*service))
        return;
    if (m_processWatcher) {
        std::weak_ptr<ServiceDiscovery*> self = m_self;
        m_processWatcher->watch(service->processId, [self](int64 processId) {
            if (std::shared_ptr<ServiceDiscovery*> discovery = self.lock())
                (*discovery)->removeServices(
                    [processId](const Service& known) { return known.processId == processId; });
        });
    }
    trace("Sarvello service %s available \n", service->serviceName);
    m_services.push_back(*service);
    notify(*service, true);
}

void ServiceDiscovery::rescanService(const std::string& name)
{
    const bool known = std::any_of(m_services.begin(), m_services.end(), [&name](const Service& service) {
        return service.serviceName == name && service.serviceType == kChannelServiceType;
    });
    if (m_folder.empty() || !isPlainFileName(name))
        return;
    const Path path = m_folder / Path(name);
    if (!known) {
        onServiceAvailable(path);
        return;
    }
    if (name == m_ownName)
        return;
    removeServices([&path](const Service& service) { return service.path == path; });
}

void ServiceDiscovery::removeServices(const std::function<bool(const Service&)>& test)
{
    std::vector<Service> gone;
    for (const Service& service : m_services)
        if (test(service))
            gone.push_back(service);
    for (const Service& service : gone) {
        trace("Sarvello service %s unavailable \n", service.serviceName);
        notify(service, false);
        if (m_processWatcher)
            m_processWatcher->stop();
    }
    std::erase_if(m_services, test);
}

void ServiceDiscovery::activateRemoteListener(const std::string& name)
{
    std::weak_ptr<ServiceDiscovery*> self = m_self;
    // Runs on the listener thread: only hands the rescan over to the owner thread.
    m_listener.listen(name, [self](const char* eventName) {
        globalEventQueue().post(new RescanEvent(self, eventName));
    });
}

void ServiceDiscovery::deactivateRemoteListener()
{
    m_listener.stop();
}

bool ServiceDiscovery::isServiceAlive(const Path& path) const
{
    const std::optional<Service> service = readServiceFile(path);
    return service && isAlive(*service);
}

bool ServiceDiscovery::isKnownService(const std::string& name) const
{
    return std::any_of(m_services.begin(), m_services.end(), [&name](const Service& service) {
        return service.serviceName == name && service.serviceType == kChannelServiceType;
    });
}

void ServiceDiscovery::removeServiceFile(const std::string& name)
{
    if (!m_folder.empty() && isPlainFileName(name))
        FS::uriFilesystem().remove(URI::fromPath(m_folder / Path(name)));
}

std::optional<Service> ServiceDiscovery::readServiceFile(const Path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    std::string text;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid()) {
        text.resize(size_t(kMaximumServiceFileSize));
        const ssize_t length = ::read(fd, text.data(), text.size());
        text.resize(length > 0 ? size_t(length) : 0);
    }
    ::close(fd);

    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty() && lines.size() < 3) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    if (lines.size() < 3)
        return std::nullopt;
    const std::optional<int64> processId = parseProcessId(lines[1]);
    if (!processId)
        return std::nullopt;
    Service service;
    service.path = path;
    service.serviceName = std::string(path.fileName());
    service.processName = std::string(lines[0]);
    service.processId = *processId;
    service.serviceType = std::string(lines[2]);
    return service;
}

bool ServiceDiscovery::isAlive(const Service& service)
{
    // A process that cannot be opened has an empty name: an empty recorded
    // name would make every dead or foreign process look alive.
    return !service.processName.empty() && service.processId > 0 && service.processId <= INT32_MAX
           && isProcessNamed(uint32(service.processId), service.processName);
}

void ServiceDiscovery::notify(const Service& service, bool available)
{
    // Copied first: a callback may change the watchers.
    std::vector<ServiceCallback> callbacks;
    for (const Watcher& watcher : m_watchers)
        if (watcher.name == service.serviceName && watcher.type == service.serviceType)
            callbacks.push_back(available ? watcher.available : watcher.unavailable);
    for (const ServiceCallback& callback : callbacks)
        if (callback)
            callback(service);
}

void ServiceDiscovery::signal(const std::string& name)
{
    IPtr<IIPCSemaphore> semaphore = owned(WinIPCSemaphore::create());
    if (semaphore && semaphore->open(name.c_str(), true) == 0)
        semaphore->post();
}

} // namespace Halvorn::Sarvello
