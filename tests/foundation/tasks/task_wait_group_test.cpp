#include "foundation/tasks/task_wait_group.h"

#include "foundation/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the group's callback record and completion were told.
struct TGroupLog
{
    std::mutex mutex;
    std::vector<std::pair<int64_t, bool>> told; // (id, success)
    std::vector<TTaskWaitGroup*> sources;
    int completions = 0;

    void watch(TTaskWaitGroup& group)
    {
        group.setCallback(TTaskWaitGroup::TCallback::create(
            [this](void* data, const TRetainPtr<TTaskWaitGroup>& source, bool ok) {
                std::lock_guard lock(mutex);
                told.emplace_back(int64_t(reinterpret_cast<intptr_t>(data)), ok);
                sources.push_back(source.get());
            },
            nullptr, TTaskCallback::kDirectDelivery));
        group.setCompletion([this] {
            std::lock_guard lock(mutex);
            ++completions;
        });
    }
};

AlignedRecordHandle StartedState()
{
    AlignedRecordHandle handle = AlignedRecordHandle::create();
    handle.markStarted();
    return handle;
}

TEST(TaskWaitGroup, ItIsToldOnceWhenTheLastMemberFinishes)
{
    struct TCase
    {
        const char* name;
        std::vector<bool> cancelled; // how each member ends
        bool success;
    };
    const TCase cases[] = {
        {"all complete", {false, false, false}, true},
        {"one cancelled", {false, true, false}, false},
        {"single member", {false}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRetainPtr<TTaskWaitGroup> group = TTaskWaitGroup::create();
        TGroupLog log;
        log.watch(*group);
        std::vector<AlignedRecordHandle> members;
        for (size_t i = 0; i < c.cancelled.size(); ++i) {
            members.push_back(StartedState());
            group->add(members.back());
        }
        EXPECT_EQ(group->pending(), int32_t(members.size()));
        for (size_t i = 0; i < members.size(); ++i) {
            EXPECT_TRUE(log.told.empty());
            c.cancelled[i] ? members[i].cancel() : members[i].complete();
        }
        EXPECT_EQ(group->pending(), 0);
        EXPECT_TRUE(group->isComplete());
        EXPECT_EQ(log.told, (std::vector<std::pair<int64_t, bool>>{{group->id(), c.success}}));
        EXPECT_EQ(log.sources, (std::vector<TTaskWaitGroup*>{group.get()}));
        EXPECT_EQ(log.completions, 1);
    }
}

TEST(TaskWaitGroup, AMemberFinishedBeforeItJoinsCountsAtOnce)
{
    TRetainPtr<TTaskWaitGroup> group = TTaskWaitGroup::create();
    TGroupLog log;
    log.watch(*group);
    group->add(AlignedRecordHandle::create()); // never started: ended, cancelled
    EXPECT_EQ(group->pending(), 0);
    EXPECT_EQ(log.told, (std::vector<std::pair<int64_t, bool>>{{group->id(), false}}));
}

TEST(TaskWaitGroup, SubGroupsTellTheirParent)
{
    TRetainPtr<TTaskWaitGroup> parent = TTaskWaitGroup::create();
    TRetainPtr<TTaskWaitGroup> child = TTaskWaitGroup::create();
    TGroupLog parentLog;
    TGroupLog childLog;
    parentLog.watch(*parent);
    childLog.watch(*child);
    const AlignedRecordHandle direct = StartedState();
    const AlignedRecordHandle nested = StartedState();
    parent->add(direct);
    child->add(nested);
    parent->addGroup(child);
    EXPECT_EQ(parent->pending(), 2);

    nested.cancel();
    EXPECT_EQ(childLog.told, (std::vector<std::pair<int64_t, bool>>{{child->id(), false}}));
    EXPECT_EQ(parent->pending(), 1);
    direct.complete();
    EXPECT_EQ(parentLog.told, (std::vector<std::pair<int64_t, bool>>{{parent->id(), false}}));
}

TEST(TaskWaitGroup, PauseResumeAndCancelReachEveryMember)
{
    TRetainPtr<TTaskWaitGroup> parent = TTaskWaitGroup::create();
    TRetainPtr<TTaskWaitGroup> child = TTaskWaitGroup::create();
    const AlignedRecordHandle direct = StartedState();
    const AlignedRecordHandle nested = StartedState();
    parent->add(direct);
    child->add(nested);
    parent->addGroup(child);

    parent->setPaused(true);
    EXPECT_TRUE(direct.isPaused());
    EXPECT_TRUE(nested.isPaused());
    parent->setPaused(false);
    EXPECT_FALSE(direct.isPaused());
    EXPECT_FALSE(nested.isPaused());
    parent->cancel();
    EXPECT_TRUE(direct.isCancelled());
    EXPECT_TRUE(nested.isCancelled());
    EXPECT_TRUE(parent->isComplete());
}

// Members on pool threads finishing while the group is still being filled.
TEST(TaskWaitGroup, MembersFinishingOnOtherThreadsAreCountedOnce)
{
    TThreadPool pool(nullptr, kNormalThreadPriority, "WaitGroupTest");
    pool.setupThreads({4, 0}, BAWaitAllThreadsStarted(true));
    for (int round = 0; round < 100; ++round) {
        TRetainPtr<TTaskWaitGroup> group = TTaskWaitGroup::create();
        TGroupLog log;
        log.watch(*group);
        std::atomic<int> runs{0};
        // A first member that waits keeps the group open while the rest join.
        std::atomic<bool> release{false};
        group->add(RunWaitable(&pool, [&] {
            while (!release.load())
                std::this_thread::yield();
        }, kNormalTaskPriority));
        for (int i = 0; i < 20; ++i)
            group->add(RunWaitable(&pool, [&runs] { runs.fetch_add(1); }, kNormalTaskPriority));
        release.store(true);
        // The completion is called last, after the callback record.
        for (;;) {
            std::lock_guard lock(log.mutex);
            if (log.completions > 0)
                break;
        }
        EXPECT_TRUE(group->isComplete());
        std::lock_guard lock(log.mutex);
        ASSERT_EQ(log.told.size(), 1u) << round;
        EXPECT_TRUE(log.told[0].second);
    }
}

} // namespace
