#include "platform/ipc/process_watcher.h"

#include "tests/platform/ipc/ipc_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <thread>
#include <vector>

using namespace Halvorn;

namespace {

struct Calls
{
    std::vector<int64> ids;
    std::vector<bool> onThisThread;

    ProcessWatcher::Callback callback()
    {
        return [this](int64 id) {
            ids.push_back(id);
            onThisThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        };
    }
};

TEST(ProcessNames, NameTheExecutableOfThisUsersProcesses)
{
    const std::string own = currentProcessName();
    EXPECT_EQ(own, "platform_tests");
    EXPECT_EQ(processNameOf(uint32(getpid())), own);
    EXPECT_EQ(currentProcessIdText(), std::to_string(getpid()));
    EXPECT_TRUE(isProcessNamed(uint32(getpid()), own));
    std::string upper = own;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_FALSE(isProcessNamed(uint32(getpid()), upper)) << "letter case matters";

    for (uint32 missing : {0u, 0x7FFFFFF0u, 0xFFFFFFFFu}) {
        EXPECT_EQ(processNameOf(missing), "") << missing;
        EXPECT_TRUE(isProcessNamed(missing, ""));
        EXPECT_FALSE(isProcessNamed(missing, own));
    }
}

TEST(ProcessNames, ProcessOfAnotherUserHasNoNameAndCannotBeWatched)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user needs root";
    WaitingChild other(65534);
    ASSERT_GT(other.pid(), 0);
    // Until the child has changed its user, it still counts as ours.
    QElapsedTimer timer;
    timer.start();
    while (!processNameOf(uint32(other.pid())).empty() && timer.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(processNameOf(uint32(other.pid())), "");
    auto watcher = ProcessWatcher::create();
    EXPECT_FALSE(watcher->watch(other.pid(), {}));
    EXPECT_EQ(watcher->pid(), -1);
}

TEST(ProcessWatcher, EndOfTheWatchedProcessIsReportedOnceOnTheOwnerThread)
{
    WaitingChild child;
    ASSERT_GT(child.pid(), 0);
    Calls calls;
    auto watcher = ProcessWatcher::create();
    ASSERT_TRUE(watcher->watch(child.pid(), calls.callback()));
    EXPECT_EQ(watcher->pid(), child.pid());
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(calls.ids.empty()) << "still running";

    child.end();
    PumpUntil([&] { return !calls.ids.empty(); });
    PumpFor(std::chrono::milliseconds(300));
    ASSERT_EQ(calls.ids, std::vector<int64>({child.pid()}));
    EXPECT_TRUE(calls.onThisThread.front());
}

TEST(ProcessWatcher, NoCallbackAfterStop)
{
    // Stopped while the process runs, and stopped after its end was posted.
    for (bool endBeforeStop : {false, true}) {
        WaitingChild child;
        ASSERT_GT(child.pid(), 0);
        Calls calls;
        auto watcher = ProcessWatcher::create();
        ASSERT_TRUE(watcher->watch(child.pid(), calls.callback()));
        if (endBeforeStop) {
            child.endAndReap();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        watcher->stop();
        EXPECT_EQ(watcher->pid(), -1);
        child.end();
        PumpFor(std::chrono::milliseconds(400));
        EXPECT_TRUE(calls.ids.empty()) << "end before stop: " << endBeforeStop;
    }
}

TEST(ProcessWatcher, WatcherGoneBeforeItsEventRunsIsHarmless)
{
    WaitingChild child;
    ASSERT_GT(child.pid(), 0);
    Calls calls;
    auto watcher = ProcessWatcher::create();
    ASSERT_TRUE(watcher->watch(child.pid(), calls.callback()));
    child.endAndReap();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    watcher.reset();
    auto pumpOwner = ProcessWatcher::create(); // keeps a pump running
    PumpFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(calls.ids.empty());
}

TEST(ProcessWatcher, SecondWatchReplacesTheFirst)
{
    WaitingChild first;
    WaitingChild second;
    ASSERT_GT(first.pid(), 0);
    ASSERT_GT(second.pid(), 0);
    Calls calls;
    auto watcher = ProcessWatcher::create();
    ASSERT_TRUE(watcher->watch(first.pid(), calls.callback()));
    ASSERT_TRUE(watcher->watch(second.pid(), calls.callback()));
    first.end();
    PumpFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(calls.ids.empty()) << "the first watch ended with the second";
    second.end();
    PumpUntil([&] { return !calls.ids.empty(); });
    EXPECT_EQ(calls.ids, std::vector<int64>({second.pid()}));
}

TEST(ProcessWatcher, ProcessThatCannotBeOpenedIsNotWatched)
{
    Calls calls;
    auto watcher = ProcessWatcher::create();
    for (int64 id : {int64(-1), int64(0), int64(0x7FFFFFF0), int64(1) << 40})
        EXPECT_FALSE(watcher->watch(id, calls.callback())) << id;
    EXPECT_EQ(watcher->pid(), -1);
}

} // namespace
