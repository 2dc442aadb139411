#include "platform/ipc/service_discovery.h"

#include "platform/ipc/ipc_semaphore.h"
#include "platform/ipc/named_event_linux.h"
#include "platform/ipc/process_watcher.h"
#include "tests/platform/ipc/ipc_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace Halvorn;
using namespace Halvorn::Sarvello;

namespace {

constexpr const char* kType = ServiceDiscovery::kChannelServiceType;

struct ServiceCalls
{
    std::vector<std::string> events; // "+name pid" and "-name pid"

    ServiceCallback available()
    {
        return [this](const Service& s) { events.push_back("+" + s.serviceName + " " + std::to_string(s.processId)); };
    }
    ServiceCallback unavailable()
    {
        return [this](const Service& s) { events.push_back("-" + s.serviceName + " " + std::to_string(s.processId)); };
    }
};

class ServiceDiscoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        static int counter = 0;
        const std::string run = std::to_string(getpid()) + "x" + std::to_string(++counter);
        own = {"com.halvorn.korvane" + run, kType};
        companionKey = {"com.halvorn.xjex" + run, kType};
    }
    void TearDown() override
    {
        if (savedRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
        for (const ServiceKey* key : {&own, &companionKey})
            shm_unlink(NamedEvent::systemName(key->name).c_str());
    }

    std::string folder() const { return runtime.path().toStdString() + "/Halvorn/ServiceDiscovery"; }
    std::string writeServiceFile(const std::string& name, const std::string& text)
    {
        const std::string path = folder() + "/" + name;
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        return path;
    }
    std::string companionText(pid_t pid) const
    {
        return currentProcessName() + "\n" + std::to_string(pid) + "\n" + kType + "\n";
    }
    static void Signal(const std::string& name)
    {
        IPtr<IIPCSemaphore> semaphore = owned(WinIPCSemaphore::create());
        ASSERT_TRUE(semaphore && semaphore->open(name.c_str(), true) == 0 && semaphore->post());
    }

    QTemporaryDir runtime;
    QByteArray savedRuntime;
    ServiceKey own;
    ServiceKey companionKey;
};

TEST_F(ServiceDiscoveryTest, OwnServiceIsAnnouncedLocallyButNeverDiscovered)
{
    ServiceDiscovery discovery;
    discovery.initialize(own);
    ASSERT_EQ(discovery.serviceFolder().str(), folder());
    struct stat status {};
    ASSERT_EQ(stat(folder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    ServiceCalls calls;
    discovery.watchService(own, calls.available(), calls.unavailable());
    discovery.registerService(own);
    const std::string ownEntry = own.name + " " + std::to_string(getpid());
    EXPECT_EQ(calls.events, std::vector<std::string>({"+" + ownEntry}));

    QFile file(QString::fromStdString(folder() + "/" + own.name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), companionText(getpid()));
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    file.close();

    discovery.scanForAvailableServiceFiles();
    discovery.rescanService(own.name);
    EXPECT_EQ(calls.events.size(), 1u) << "the own file is skipped by name";
    EXPECT_TRUE(discovery.isKnownService(own.name));

    discovery.unregisterService(own);
    EXPECT_EQ(calls.events.back(), "-" + ownEntry);
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(discovery.services().empty());
    EXPECT_TRUE(discovery.unwatchService(own));
    EXPECT_FALSE(discovery.unwatchService(own));
}

TEST_F(ServiceDiscoveryTest, ScanOffersOnlyLiveServiceFilesWithTheNamePrefix)
{
    ServiceDiscovery discovery;
    discovery.initialize(own);
    WaitingChild live;
    WaitingChild ended;
    ended.endAndReap();
    writeServiceFile(companionKey.name, companionText(live.pid()));
    writeServiceFile("com.halvorn.ended", companionText(ended.pid()));
    writeServiceFile("org.other.live", companionText(live.pid()));
    writeServiceFile("com.halvorn.renamed", "other_program\n" + std::to_string(live.pid()) + "\n" + kType + "\n");

    ServiceCalls calls;
    discovery.watchService(companionKey, calls.available(), calls.unavailable());
    discovery.scanForAvailableServiceFiles();
    EXPECT_EQ(calls.events, std::vector<std::string>({"+" + companionKey.name + " " + std::to_string(live.pid())}));
    ASSERT_EQ(discovery.services().size(), 1u);
    EXPECT_EQ(discovery.services().front().path.str(), folder() + "/" + companionKey.name);
    EXPECT_TRUE(discovery.isServiceAlive(folder() + "/" + companionKey.name));
    EXPECT_FALSE(discovery.isServiceAlive(folder() + "/com.halvorn.ended"));

    // A signalled name is read whatever its prefix.
    discovery.rescanService("org.other.live");
    ASSERT_EQ(discovery.services().size(), 2u);
    EXPECT_EQ(discovery.services().back().serviceName, "org.other.live");
    discovery.unwatchService(companionKey);
}

TEST_F(ServiceDiscoveryTest, EndOfTheOfferingProcessMakesItsServicesUnavailableOnce)
{
    ServiceDiscovery discovery;
    discovery.initialize(own);
    WaitingChild companion;
    writeServiceFile(companionKey.name, companionText(companion.pid()));
    ServiceCalls calls;
    discovery.watchService(companionKey, calls.available(), calls.unavailable());
    discovery.scanForAvailableServiceFiles();
    ASSERT_EQ(calls.events.size(), 1u);

    companion.endAndReap();
    const std::string entry = companionKey.name + " " + std::to_string(companion.pid());
    PumpUntil([&] { return calls.events.size() > 1; });
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(calls.events, std::vector<std::string>({"+" + entry, "-" + entry}));
    EXPECT_TRUE(discovery.services().empty());
    discovery.unwatchService(companionKey);
}

TEST_F(ServiceDiscoveryTest, SignalsAnnounceAndWithdrawTheWatchedService)
{
    ServiceDiscovery discovery;
    discovery.initialize(own);
    ServiceCalls calls;
    discovery.watchService(companionKey, calls.available(), calls.unavailable());
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the listener reaches its wait

    WaitingChild companion;
    const std::string entry = companionKey.name + " " + std::to_string(companion.pid());
    writeServiceFile(companionKey.name, companionText(companion.pid()));
    Signal(companionKey.name);
    PumpUntil([&] { return calls.events.size() >= 1; });
    ASSERT_EQ(calls.events, std::vector<std::string>({"+" + entry}));

    // Without a change of the file, the next signals withdraw and announce it again.
    Signal(companionKey.name);
    PumpUntil([&] { return calls.events.size() >= 2; });
    Signal(companionKey.name);
    PumpUntil([&] { return calls.events.size() >= 3; });
    EXPECT_EQ(calls.events, std::vector<std::string>({"+" + entry, "-" + entry, "+" + entry}));
    discovery.unwatchService(companionKey);
}

TEST_F(ServiceDiscoveryTest, RescanQueuedForAGoneDiscoveryDoesNothing)
{
    {
        ServiceDiscovery discovery;
        discovery.initialize(own);
        discovery.watchService(companionKey, {}, {});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Signal(companionKey.name);
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // queued, not yet run
    }
    auto pumpOwner = ProcessWatcher::create();
    PumpFor(std::chrono::milliseconds(300));
}

TEST_F(ServiceDiscoveryTest, FolderOthersControlIsNotUsed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving the folder to another user needs root";
    const std::string parent = runtime.path().toStdString() + "/Halvorn";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder())));
    ASSERT_EQ(chown(parent.c_str(), 65534, 65534), 0);

    ServiceDiscovery discovery;
    discovery.initialize(own);
    EXPECT_TRUE(discovery.serviceFolder().empty());
    ServiceCalls calls;
    discovery.watchService(own, calls.available(), calls.unavailable());
    discovery.registerService(own);
    EXPECT_EQ(calls.events.size(), 1u) << "local watchers are still told";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder() + "/" + own.name)));
    discovery.scanForAvailableServiceFiles();
    discovery.unregisterService(own);
    discovery.unwatchService(own);
}

struct ServiceFileCase
{
    const char* label;
    std::string text;
    bool valid;
    std::string processName;
    int64 processId;
    std::string type;
};

TEST_F(ServiceDiscoveryTest, ServiceFilesAreReadStrictly)
{
    const ServiceFileCase cases[] = {
        {"complete", "prog\n42\nxjexcon_nanomsg\n", true, "prog", 42, "xjexcon_nanomsg"},
        {"no final line end", "prog\n42\nt", true, "prog", 42, "t"},
        {"CR LF line ends", "prog\r\n42\r\nt\r\n", true, "prog", 42, "t"},
        {"blanks sign and trailing text", "prog\n  +42 extra\nt\n", true, "prog", 42, "t"},
        {"negative id", "prog\n-7\nt\n", true, "prog", -7, "t"},
        {"largest id", "prog\n2147483647\nt\n", true, "prog", 2147483647, "t"},
        {"two lines", "prog\n42\n", false, "", 0, ""},
        {"empty", "", false, "", 0, ""},
        {"not a number", "prog\nabc\nt\n", false, "", 0, ""},
        {"sign only", "prog\n-\nt\n", false, "", 0, ""},
        {"too large", "prog\n2147483648\nt\n", false, "", 0, ""},
        {"huge", "prog\n99999999999999999999999\nt\n", false, "", 0, ""},
        {"binary", std::string("\0\x01\x02\n\xFF\n", 6), false, "", 0, ""},
    };
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder())));
    for (const ServiceFileCase& c : cases) {
        const std::string path = writeServiceFile("com.halvorn.case", c.text);
        const std::optional<Service> service = ServiceDiscovery::readServiceFile(path);
        ASSERT_EQ(service.has_value(), c.valid) << c.label;
        if (!service)
            continue;
        EXPECT_EQ(service->serviceName, "com.halvorn.case") << c.label;
        EXPECT_EQ(service->processName, c.processName) << c.label;
        EXPECT_EQ(service->processId, c.processId) << c.label;
        EXPECT_EQ(service->serviceType, c.type) << c.label;
    }
    EXPECT_FALSE(ServiceDiscovery::readServiceFile(folder() + "/missing"));
}

TEST_F(ServiceDiscoveryTest, UntrustedServiceFilesYieldNoService)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder())));
    WaitingChild live;
    const std::string real = writeServiceFile("com.halvorn.real", companionText(live.pid()));
    const std::string link = folder() + "/com.halvorn.link";
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    EXPECT_TRUE(ServiceDiscovery::readServiceFile(real));
    EXPECT_FALSE(ServiceDiscovery::readServiceFile(link)) << "links are not followed";

    // A name without a process: an empty name must not match every dead process.
    const std::string nameless = writeServiceFile("com.halvorn.nameless", "\n0\nt\n");
    const std::optional<Service> service = ServiceDiscovery::readServiceFile(nameless);
    ASSERT_TRUE(service);
    EXPECT_FALSE(ServiceDiscovery::isAlive(*service));

    if (geteuid() == 0) {
        ASSERT_EQ(chown(real.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(ServiceDiscovery::readServiceFile(real)) << "a file of another user";
    }
}

} // namespace
