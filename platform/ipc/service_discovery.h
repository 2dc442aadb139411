#pragma once

// Service discovery: cooperating processes of one user find each other
// without a server. A process that offers a service writes a service file
// (three lines: executable name, process id, service type) named after the
// service into the service folder and sets the named event of that name;
// watchers listen on that event, read the file, check that the process still
// runs under that name, and tell their code that the service is available,
// and unavailable again when the process ends or withdraws the service.
//
// The service folder is private to the user: "Halvorn/ServiceDiscovery"
// below the user's runtime folder (XDG_RUNTIME_DIR) when there is one, else
// below the temporary folder; it is made with mode 0700 and not used when it
// is a link, belongs to someone else or others may write to it. Service
// files are read only when they are plain files of this user, and at most
// kMaximumServiceFileSize bytes of them.
//
// All operations, the rescans and the process-end removals run on the
// thread that called initialize (the rescans through the component base's
// event queue, pumped there every 120 ms); the lists need no lock.

#include "platform/files/path.h"
#include "platform/ipc/remote_listener.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Halvorn {
class ProcessWatcher;
}

namespace Halvorn::Sarvello {

using Core::Path;

struct ServiceKey
{
    std::string name;
    std::string type;
};

struct Service
{
    int64 processId = 0;
    std::string processName;
    std::string serviceName;
    std::string serviceType;
    Path path;
};

using ServiceCallback = std::function<void(const Service&)>;

class ServiceDiscovery
{
public:
    static constexpr const char* kNamePrefix = "com.halvorn.";
    static constexpr const char* kChannelServiceType = "xjexcon_nanomsg";
    static constexpr int kMaximumServiceFileSize = 4096;

    ServiceDiscovery();
    ~ServiceDiscovery();

    ServiceDiscovery(const ServiceDiscovery&) = delete;
    ServiceDiscovery& operator=(const ServiceDiscovery&) = delete;

    // Remembers the own name, makes the folder and a new process watcher.
    void initialize(const ServiceKey& own);
    // Writes the service file, tells local watchers and sets the event.
    void registerService(const ServiceKey& key);
    // Tells local watchers, deletes the files and sets the events.
    void unregisterService(const ServiceKey& key);
    // Listens on the key's event; the discovery has one listener, so the
    // last watched name is the one listened on.
    void watchService(const ServiceKey& key, ServiceCallback available, ServiceCallback unavailable);
    bool unwatchService(const ServiceKey& key);
    // Offers every live service file of the folder whose name starts with
    // "com.halvorn." (the own one excepted).
    void scanForAvailableServiceFiles();
    void onServiceAvailable(const Path& path);
    // A signal for a known service means it was withdrawn; for an unknown
    // one, that it may have arrived.
    void rescanService(const std::string& name);
    void activateRemoteListener(const std::string& name);
    void deactivateRemoteListener();
    void shutdown() {}

    // Empty until initialize found or made a usable folder.
    const Path& serviceFolder() const { return m_folder; }
    bool isServiceAlive(const Path& path) const;
    bool isKnownService(const std::string& name) const;
    void removeServiceFile(const std::string& name);
    const std::vector<Service>& services() const { return m_services; }

    // The service a file describes: its name is the file's name; no service
    // when the file cannot be read or trusted, lacks one of its three lines,
    // or its second line does not start with a 32-bit decimal number.
    static std::optional<Service> readServiceFile(const Path& path);
    // Whether the process of a service runs under the recorded, non-empty name.
    static bool isAlive(const Service& service);

private:
    struct Watcher
    {
        std::string name;
        std::string type;
        ServiceCallback available;
        ServiceCallback unavailable;
    };

    void notify(const Service& service, bool available);
    void signal(const std::string& name);
    // Tells and forgets every known service that passes the test.
    void removeServices(const std::function<bool(const Service&)>& test);

    std::vector<Service> m_services;
    std::vector<Watcher> m_watchers;
    Path m_folder;
    std::string m_ownName;
    RemoteListener m_listener;
    std::shared_ptr<ProcessWatcher> m_processWatcher;
    // Queued rescans hold a weak reference: they do nothing once the
    // discovery is gone.
    std::shared_ptr<ServiceDiscovery*> m_self;
};

} // namespace Halvorn::Sarvello
