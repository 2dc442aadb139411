#include "foundation/threads/single_shot_thread_executor.h"

#include "foundation/threads/thread.h"
#include "foundation/threads/thread_event.h"
#include "tests/support/pump_until.h"
#include "tests/foundation/tasks/test_tasks.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct TSeenThread
{
    QThread* thread;
    QByteArray name;
    TThreadPriority priority;
};

// A task that notes the thread it ran on and counts the thread's deletion.
ATask* NotingTask(std::mutex& mutex, std::vector<TSeenThread>& seen, std::atomic<int>& deleted)
{
    return new TFunctionTask([&] {
        auto* thread = static_cast<TThread*>(QThread::currentThread());
        QObject::connect(thread, &QObject::destroyed, [&deleted] { deleted.fetch_add(1); });
        std::lock_guard lock(mutex);
        seen.push_back({thread, thread->name(), thread->threadPriority()});
    });
}

TEST(SingleShotThreadExecutor, ExecuteAllStartsOneThreadPerTask)
{
    TSingleShotThreadExecutor executor("OneShot");
    std::mutex mutex;
    std::vector<TSeenThread> seen;
    std::atomic<int> deleted{0};
    ATask* tasks[] = {NotingTask(mutex, seen, deleted), NotingTask(mutex, seen, deleted),
                      NotingTask(mutex, seen, deleted)};
    executor.executeAll(tasks, kNormalTaskPriority);
    // The pools stop and delete themselves through the main thread's loop.
    ASSERT_TRUE(PumpUntil([&] { return deleted.load() == 3; }));
    std::set<QThread*> threads;
    for (const TSeenThread& entry : seen) {
        threads.insert(entry.thread);
        EXPECT_EQ(entry.name, QByteArray("OneShot-#1"));
    }
    EXPECT_EQ(threads.size(), 3u);
}

TEST(SingleShotThreadExecutor, ThePriorityClassSetsTheThreadPriority)
{
    struct TCase
    {
        uint8_t priorityClass;
        TThreadPriority priority;
    };
    const TCase cases[] = {{0, 4}, {1, 3}, {2, 2}, {3, 3}, {200, 3}};
    TSingleShotThreadExecutor executor("Priorities");
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.priorityClass));
        EXPECT_EQ(TSingleShotThreadExecutor::priorityForClass(c.priorityClass), c.priority);
        std::mutex mutex;
        std::vector<TSeenThread> seen;
        std::atomic<int> deleted{0};
        executor.execute(NotingTask(mutex, seen, deleted), c.priorityClass);
        ASSERT_TRUE(PumpUntil([&] { return deleted.load() == 1; }));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].priority, c.priority);
    }
    executor.execute(nullptr, 0); // ignored
}

TEST(SingleShotThreadExecutor, TheDefaultExecutorIsMadeOnceAndDeleted)
{
    ASSERT_EQ(DefaultNewThreadExecutor(), nullptr);
    CreateDefaultExecutor();
    TSingleShotThreadExecutor* first = DefaultNewThreadExecutor();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), QByteArray("DefaultNewThreadExecutor"));
    StartDefaultNewThreadExecutor();
    EXPECT_EQ(DefaultNewThreadExecutor(), first);
    StopDefaultNewThreadExecutor();
    EXPECT_EQ(DefaultNewThreadExecutor(), nullptr);
    DestroyDefaultExecutor(); // nothing left to delete
    EXPECT_EQ(DefaultNewThreadExecutor(), nullptr);
}

// Deleting the executor neither waits for nor stops its threads.
TEST(SingleShotThreadExecutor, ThreadsOutliveTheirExecutor)
{
    TThreadEvent gate{false, false, false};
    std::atomic<bool> ran{false};
    std::atomic<int> deleted{0};
    {
        TSingleShotThreadExecutor executor("Outliving");
        executor.execute(new TFunctionTask([&] {
                             QObject::connect(QThread::currentThread(), &QObject::destroyed,
                                              [&deleted] { deleted.fetch_add(1); });
                             gate.wait();
                             ran.store(true);
                         }),
                         kNormalTaskPriority);
    }
    gate.set();
    ASSERT_TRUE(PumpUntil([&] { return deleted.load() == 1; }));
    EXPECT_TRUE(ran.load());
}

} // namespace
