#pragma once

// TTaskWaitGroup: a wait group of waitable tasks. It holds member wait
// states and sub-groups and counts them down as they finish; when the count
// reaches 0 it calls its callback record with (group id, group, success =
// no member cancelled), tells its parent group and calls its completion.
// Pause, resume and cancel reach every member and sub-group.
//
// A member that has already finished when it is added counts as finishing
// at once. Members are told on whatever thread finishes them.

#include "foundation/tasks/task_callback.h"
#include "foundation/tasks/waitable_task.h"
#include "source/shared/ref_counted.h"
#include "source/shared/retain_ptr.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class TTaskWaitGroup : public TRefCounted<TAtomicReferenceCounter>
{
public:
    using TCallback = TTaskSourceCallback<TRetainPtr<TTaskWaitGroup>>;

    static TRetainPtr<TTaskWaitGroup> create();
    ~TTaskWaitGroup();
    TTaskWaitGroup(const TTaskWaitGroup&) = delete;
    TTaskWaitGroup& operator=(const TTaskWaitGroup&) = delete;

    int64_t id() const { return m_id; }

    void add(const AlignedRecordHandle& member);
    void addGroup(const TRetainPtr<TTaskWaitGroup>& subGroup);

    // Before members are added.
    void setCallback(TRetainPtr<TCallback> callback);
    void setCompletion(std::function<void()> completion);

    void setPaused(bool paused);
    void cancel();

    // Members and sub-groups not finished yet.
    int32_t pending();
    // The count has reached 0 since the last member was added.
    bool isComplete();

    // A member or sub-group has finished.
    void memberFinished(bool cancelled);

private:
    struct TMembers
    {
        std::vector<AlignedRecordHandle> states;
        std::vector<TRetainPtr<TTaskWaitGroup>> groups;
    };

    TTaskWaitGroup();
    TMembers members();

    std::mutex m_mutex; // guards everything below
    const int64_t m_id;
    int32_t m_pending = 0;
    bool m_anyCancelled = false;
    bool m_complete = false;
    std::vector<AlignedRecordHandle> m_members;
    std::vector<TRetainPtr<TTaskWaitGroup>> m_groups;
    TRetainPtr<TTaskWaitGroup> m_parent; // until this group has told it
    TRetainPtr<TCallback> m_callback;
    std::function<void()> m_completion;
};
