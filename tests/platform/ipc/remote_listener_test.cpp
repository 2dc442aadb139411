#include "platform/ipc/remote_listener.h"

#include "base/class_factory.h"
#include "platform/ipc/ipc_semaphore.h"
#include "platform/ipc/named_event_linux.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

using namespace Halvorn;
using namespace std::chrono_literals;

namespace {

// Time for a freshly started listener to reach its wait; only needed where
// a second waiter must see the same single signal.
constexpr auto kSettle = 300ms;

std::string UniqueEventName()
{
    static int counter = 0;
    return "kz-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Counts callbacks and lets the test wait for them with a bound.
class CallbackLog
{
public:
    RemoteTriggerCallback callback()
    {
        return [this](const char* name) {
            std::lock_guard lock(mutex);
            names.emplace_back(name);
            changed.notify_all();
        };
    }
    bool waitForCount(size_t count, std::chrono::milliseconds limit = 5000ms)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return names.size() >= count; });
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return names.size();
    }
    std::vector<std::string> names;

private:
    std::mutex mutex;
    std::condition_variable changed;
};

class RemoteListenerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (const std::string& name : names)
            shm_unlink(NamedEvent::systemName(name).c_str());
    }
    std::string newName()
    {
        names.push_back(UniqueEventName());
        return names.back();
    }
    // Another party setting the event, as another process would.
    static bool Signal(const std::string& name)
    {
        IPtr<IIPCSemaphore> other = owned(WinIPCSemaphore::create());
        return other && other->open(name.c_str(), true) == 0 && other->post();
    }

    std::vector<std::string> names;
};

TEST_F(RemoteListenerTest, SignalFromElsewhereCallsTheCallbackWithTheName)
{
    const std::string name = newName();
    CallbackLog log;
    RemoteListener listener;
    ASSERT_TRUE(listener.listen(name, log.callback()));
    EXPECT_TRUE(listener.isListening());
    ASSERT_TRUE(Signal(name));
    ASSERT_TRUE(log.waitForCount(1));
    EXPECT_EQ(log.names.front(), name);
    EXPECT_TRUE(listener.stop());
    EXPECT_EQ(log.count(), 1u) << "the stop's own wake-up calls nothing";
    EXPECT_FALSE(listener.stop());
}

TEST_F(RemoteListenerTest, TriggerRunsTheCallbackOnlyWithoutSuppression)
{
    const std::string name = newName();
    CallbackLog log;
    std::promise<void> firstCallbackRunning;
    std::promise<void> releaseFirstCallback;
    std::shared_future<void> release = releaseFirstCallback.get_future().share();
    RemoteTriggerCallback record = log.callback();
    bool first = true;
    RemoteListener listener;
    ASSERT_TRUE(listener.listen(name, [&](const char* eventName) {
        record(eventName);
        if (std::exchange(first, false)) {
            firstCallbackRunning.set_value();
            release.wait();
        }
    }));
    ASSERT_TRUE(listener.trigger(false));
    ASSERT_EQ(firstCallbackRunning.get_future().wait_for(5s), std::future_status::ready);

    // Suppressed while the first callback still runs: its own wake-up must
    // stay silent all the same.
    ASSERT_TRUE(listener.trigger(true));
    releaseFirstCallback.set_value();
    std::this_thread::sleep_for(kSettle); // the suppressed wake-up is consumed
    ASSERT_TRUE(Signal(name));
    ASSERT_TRUE(log.waitForCount(2));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(log.count(), 2u);
}

TEST_F(RemoteListenerTest, StopWakesOtherListenersOfTheSameName)
{
    const std::string name = newName();
    CallbackLog stopped;
    CallbackLog other;
    RemoteListener first;
    RemoteListener second;
    ASSERT_TRUE(first.listen(name, stopped.callback()));
    ASSERT_TRUE(second.listen(name, other.callback()));
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(first.stop());
    EXPECT_FALSE(first.isListening());
    EXPECT_TRUE(other.waitForCount(1));
    EXPECT_EQ(stopped.count(), 0u);
}

TEST_F(RemoteListenerTest, TwoProcessesBothSeeOneSignal)
{
    const std::string name = newName();
    CallbackLog log;
    RemoteListener listener;
    ASSERT_TRUE(listener.listen(name, log.callback()));

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::unique_ptr<NamedEvent> event = NamedEvent::open(name);
        const char byte = event ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        _exit(event && event->waitAndReset(10000) ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    std::this_thread::sleep_for(kSettle);
    ASSERT_TRUE(Signal(name));

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process woke";
    EXPECT_TRUE(log.waitForCount(1));
    close(ready[0]);
    close(ready[1]);
}

TEST_F(RemoteListenerTest, ListenReplacesThePreviousListener)
{
    const std::string oldName = newName();
    const std::string newName_ = newName();
    CallbackLog log;
    RemoteListener listener;
    ASSERT_TRUE(listener.listen(oldName, log.callback()));
    ASSERT_TRUE(listener.listen(newName_, log.callback()));
    ASSERT_TRUE(Signal(oldName));
    ASSERT_TRUE(Signal(newName_));
    ASSERT_TRUE(log.waitForCount(1));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(log.names, std::vector<std::string>({newName_}));
}

TEST_F(RemoteListenerTest, EventThatCannotBeHadStartsNoThread)
{
    const std::string tooLong(300, 'x');
    for (const std::string& name : {std::string(), tooLong}) {
        CallbackLog log;
        RemoteListener listener;
        EXPECT_FALSE(listener.listen(name, log.callback()));
        EXPECT_FALSE(listener.isListening());
        EXPECT_FALSE(listener.trigger(false));
        EXPECT_FALSE(listener.stop());
    }
}

TEST_F(RemoteListenerTest, EventObjectOpenToOthersOrOwnedByOthersIsRefused)
{
    struct Case
    {
        const char* label;
        mode_t mode;
        bool chownAway;
    };
    for (const Case& c : {Case {"open to all", 0666, false}, Case {"another user's", 0600, true}}) {
        if (c.chownAway && geteuid() != 0)
            continue; // giving the object away needs root
        const std::string name = newName();
        const std::string objectName = NamedEvent::systemName(name);
        const int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << c.label;
        ASSERT_EQ(ftruncate(fd, 4096), 0);
        ASSERT_EQ(fchmod(fd, c.mode), 0);
        if (c.chownAway) {
            ASSERT_EQ(fchown(fd, 65534, 65534), 0);
        }
        close(fd);
        EXPECT_EQ(NamedEvent::open(name), nullptr) << c.label;
        RemoteListener listener;
        EXPECT_FALSE(listener.listen(name, {})) << c.label;
    }
}

TEST(NamedEvent, SystemNameCarriesTheUserAndEscapesOddBytes)
{
    const std::string prefix = "/kz-" + std::to_string(geteuid()) + "-";
    EXPECT_EQ(NamedEvent::systemName("broadcast_release_asio_driver"), prefix + "broadcast_release_asio_driver");
    EXPECT_EQ(NamedEvent::systemName("com.halvorn.xjex"), prefix + "com.halvorn.xjex");
    EXPECT_EQ(NamedEvent::systemName("../a b/%"), prefix + "..%2Fa%20b%2F%25");
    EXPECT_EQ(NamedEvent::systemName(""), "");
}

TEST(NamedEvent, SetWithoutWaiterStaysUntilOneWaitResetsIt)
{
    const std::string name = UniqueEventName();
    std::unique_ptr<NamedEvent> event = NamedEvent::open(name);
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(event->waitAndReset(50)) << "new events are not set";
    ASSERT_TRUE(event->set());
    EXPECT_TRUE(event->waitAndReset(0));
    EXPECT_FALSE(event->waitAndReset(50)) << "the wait reset it";
    shm_unlink(NamedEvent::systemName(name).c_str());
}

TEST(WinIPCSemaphore, IsAComponentClassOfTheFactory)
{
    FUnknown* made = ClassFactory::instance(true)->createInstance(IIPCSemaphore::iid);
    ASSERT_NE(made, nullptr);
    void* semaphore = nullptr;
    ASSERT_EQ(made->queryInterface(IIPCSemaphore::iid.toTUID(), &semaphore), S_OK);
    void* unknown = nullptr;
    EXPECT_EQ(made->queryInterface(FUnknown::iid.toTUID(), &unknown), S_OK);
    const FUID otherId {1, 2, 3, 4};
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(made->queryInterface(otherId.toTUID(), &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(made->queryInterface(IIPCSemaphore::iid.toTUID(), nullptr), E_INVALIDARG);

    auto* object = static_cast<WinIPCSemaphore*>(static_cast<IIPCSemaphore*>(semaphore));
    EXPECT_STREQ(object->className(), "WinIPCSemaphore");
    EXPECT_TRUE(object->isTypeOf("WinIPCSemaphore", false));
    EXPECT_TRUE(object->isTypeOf("FObject", true));
    EXPECT_FALSE(object->isTypeOf("FObject", false));
    EXPECT_EQ(object->getRefCount(), 3);
    EXPECT_FALSE(static_cast<IIPCSemaphore*>(semaphore)->post()) << "nothing opened yet";
    static_cast<FUnknown*>(unknown)->release();
    static_cast<IIPCSemaphore*>(semaphore)->release();
    EXPECT_EQ(made->release(), 0u);
}

} // namespace
