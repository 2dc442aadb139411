#include "foundation/threads/thread.h"

#include "foundation/containers/any.h"
#include "foundation/threads/thread_context.h"
#include "tests/support/pump_until.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace {

// Records the stage calls of a thread.
struct TStageLog
{
    std::mutex mutex;
    std::vector<EThreadStage> stages;

    TThreadStageHook hook()
    {
        return [this](const TThread&, EThreadStage stage) {
            std::lock_guard lock(mutex);
            stages.push_back(stage);
        };
    }
    std::vector<EThreadStage> taken()
    {
        std::lock_guard lock(mutex);
        return stages;
    }
};

const std::vector<EThreadStage> kBothStages{EThreadStage::BodyStarting, EThreadStage::BodyEnded};

TEST(ThreadTest, BodyRunsBetweenTheTwoStages)
{
    TStageLog log;
    std::atomic<bool> ran{false};
    TThread thread("Worker", log.hook());
    EXPECT_EQ(thread.objectName(), "Worker");
    thread.setEntryFunction(nullptr, [&] { ran = true; });
    thread.startWithPriority(kNormalThreadPriority);
    JoinThread(&thread);
    EXPECT_TRUE(ran);
    EXPECT_EQ(log.taken(), kBothStages);
    EXPECT_TRUE(thread.isStarted());
    EXPECT_NE(thread.nativeId(), 0u);
}

TEST(ThreadTest, ThrowingBodiesEndNormally)
{
    const std::vector<std::function<void()>> bodies{
        [] { throw std::runtime_error("body"); },
        [] { throw 42; },
    };
    for (const auto& body : bodies) {
        TStageLog log;
        TThread thread("Thrower", log.hook());
        thread.setEntryFunction(nullptr, body);
        thread.startWithPriority(kNormalThreadPriority);
        ASSERT_TRUE(WaitForThread(&thread, 5000));
        EXPECT_EQ(log.taken(), kBothStages);
    }
}

TEST(ThreadTest, ThrowingBodyWithDeleteAfterRunDeletesTheObject)
{
    TStageLog log;
    auto* thread = new TThread("SelfDeleting", log.hook());
    QPointer<QThread> guard(thread);
    thread->setDeleteAfterRun(true);
    thread->setEntryFunction(nullptr, [] { throw std::runtime_error("body"); });
    thread->startWithPriority(kNormalThreadPriority);
    EXPECT_TRUE(PumpUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(log.taken(), kBothStages);
}

TEST(ThreadTest, WithoutEntryRunsAnEventLoopUntilQuit)
{
    TStageLog log;
    TThread thread("Loop", log.hook());
    thread.startWithPriority(kNormalThreadPriority);
    thread.waitUntilStarted();
    EXPECT_FALSE(WaitForThread(&thread, 50)); // still in its loop
    EXPECT_EQ(log.taken(), std::vector<EThreadStage>{EThreadStage::BodyStarting});
    thread.quit();
    ASSERT_TRUE(WaitForThread(&thread, 5000));
    EXPECT_EQ(log.taken(), kBothStages);
}

TEST(ThreadTest, EmptyEntryChangesNothing)
{
    QThread other;
    TThread thread("Unchanged");
    thread.setEntryFunction(&other, {});
    EXPECT_EQ(thread.thread(), QThread::currentThread()); // not moved
    std::atomic<bool> ran{false};
    thread.setEntryFunction(nullptr, [&] { ran = true; });
    thread.setEntryFunction(nullptr, {});
    thread.startWithPriority(kNormalThreadPriority);
    JoinThread(&thread);
    EXPECT_TRUE(ran); // the earlier entry stayed
}

TEST(ThreadTest, EntryWithTargetMovesTheObject)
{
    QThread target;
    TThread thread("Moved");
    thread.setEntryFunction(&target, [] {});
    EXPECT_EQ(thread.thread(), &target);
}

TEST(ThreadTest, NamesInTheTable)
{
    // A named thread enters its name; an unnamed one keeps its context's.
    struct TCase
    {
        QByteArray name;
        QByteArray expected;
    };
    const TCase cases[] = {
        {"Named Worker", "Named Worker"},
        {"", "Unknown Thread"},
    };
    for (const TCase& c : cases) {
        QByteArray registered;
        QByteArray contextName;
        TThread thread(c.name);
        thread.setEntryFunction(nullptr, [&] {
            registered = ThreadNameFor(CurrentNativeThreadId());
            contextName = CurrentThreadContext().name;
        });
        thread.startWithPriority(kNormalThreadPriority);
        JoinThread(&thread);
        EXPECT_EQ(registered, c.expected);
        EXPECT_EQ(contextName, c.name);
        EXPECT_EQ(thread.objectName().isEmpty(), c.name.isEmpty());
    }
}

TEST(ThreadTest, PrioritiesMapToQt)
{
    struct TCase
    {
        TThreadPriority priority;
        QThread::Priority qt;
    };
    const TCase cases[] = {
        {0, QThread::IdlePriority}, {1, QThread::LowestPriority}, {2, QThread::LowPriority},
        {3, QThread::NormalPriority}, {4, QThread::HighPriority}, {5, QThread::HighestPriority},
        {6, QThread::HighestPriority}, {7, QThread::TimeCriticalPriority}, {9, QThread::NormalPriority},
        {-1, QThread::NormalPriority},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ToQtPriority(c.priority), c.qt) << c.priority;
}

TEST(ThreadTest, StartedPriorities)
{
    // Whether this process may use real-time scheduling at all.
    bool fifoAllowed = false;
    std::thread probe([&] { fifoAllowed = RegisterProAudioThread(); });
    probe.join();

    struct TCase
    {
        TThreadPriority priority;
        QThread::Priority qt;
        bool fifo;
    };
    const TCase cases[] = {
        {6, QThread::HighestPriority, fifoAllowed},
        {5, QThread::HighestPriority, false},
        {9, QThread::NormalPriority, false},
    };
    for (const TCase& c : cases) {
        int policy = -1;
        std::atomic<bool> release{false};
        TThread thread("Priority");
        thread.setEntryFunction(nullptr, [&] {
            policy = sched_getscheduler(0);
            while (!release)
                QThread::msleep(1);
        });
        thread.startWithPriority(c.priority);
        EXPECT_EQ(thread.priority(), c.qt) << c.priority;
        release = true;
        JoinThread(&thread);
        EXPECT_EQ(thread.threadPriority(), c.priority);
        EXPECT_EQ(policy == SCHED_FIFO, c.fifo) << c.priority; // a refusal goes by quietly
    }
}

TEST(ThreadTest, BackgroundTaskPriority)
{
    EXPECT_EQ(BackgroundTaskPriority(1), 3);
    EXPECT_EQ(BackgroundTaskPriority(0), 0);
    EXPECT_EQ(BackgroundTaskPriority(2), 0);
}

TEST(ThreadTest, ThreadListFollowsTheObjects)
{
    TThreadSessionId id;
    TThreadSessionId idInside;
    std::atomic<bool> release{false};
    {
        TThread thread("Listed");
        id = thread.id();
        EXPECT_TRUE(id.isValid());
        EXPECT_EQ(FindThreadById(id), nullptr); // not started yet
        thread.setEntryFunction(nullptr, [&] {
            idInside = CurrentThreadId();
            while (!release)
                QThread::msleep(1);
        });
        thread.startWithPriority(kNormalThreadPriority);
        thread.waitUntilStarted();
        EXPECT_EQ(FindThreadById(id), &thread);
        release = true;
    }
    EXPECT_EQ(idInside, id);
    EXPECT_EQ(FindThreadById(id), nullptr);
}

TEST(ThreadTest, MainThreadIsAdopted)
{
    TThread* main = MainThreadObject();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->name(), "MainThread");
    EXPECT_FALSE(main->waitOnDestroy());
    EXPECT_EQ(FindThreadById(main->id()), main);
    EXPECT_EQ(CurrentThreadId(), main->id());
    EXPECT_EQ(ThreadNameFor(CurrentNativeThreadId()), "MainThread");
    EXPECT_EQ(CurrentThreadContext().name, "MainThread");
    EXPECT_EQ(main->context(), &CurrentThreadContext());
    EXPECT_FALSE(main->isRunning());
}

TEST(ThreadTest, BaseDropsCommands)
{
    TThread thread("Commands");
    thread.postCommand(TAny(5)); // nothing to see, nothing to crash
    SUCCEED();
}

} // namespace
