#include "foundation/tasks/task_wait_group.h"

#include "foundation/containers/object_id.h"

#include <exception>

TRetainPtr<TTaskWaitGroup> TTaskWaitGroup::create()
{
    return TRetainPtr<TTaskWaitGroup>(new TTaskWaitGroup);
}

TTaskWaitGroup::TTaskWaitGroup()
    : m_id(NewUniqueId())
{
}

TTaskWaitGroup::~TTaskWaitGroup() = default;

void TTaskWaitGroup::add(const AlignedRecordHandle& member)
{
    {
        std::lock_guard lock(m_mutex);
        // Counted before the member can finish and tell us.
        ++m_pending;
        m_complete = false;
        m_members.push_back(member);
    }
    if (!member.attachGroup(this))
        memberFinished(member.isCancelled());
}

void TTaskWaitGroup::addGroup(const TRetainPtr<TTaskWaitGroup>& subGroup)
{
    if (!subGroup || subGroup.get() == this)
        return;
    {
        std::lock_guard lock(m_mutex);
        ++m_pending;
        m_complete = false;
        m_groups.push_back(subGroup);
    }
    bool finished = false;
    bool cancelled = false;
    {
        std::lock_guard lock(subGroup->m_mutex);
        finished = subGroup->m_complete;
        cancelled = subGroup->m_anyCancelled;
        if (!finished)
            subGroup->m_parent = TRetainPtr<TTaskWaitGroup>(this);
    }
    if (finished)
        memberFinished(cancelled);
}

void TTaskWaitGroup::setCallback(TRetainPtr<TCallback> callback)
{
    std::lock_guard lock(m_mutex);
    m_callback = std::move(callback);
}

void TTaskWaitGroup::setCompletion(std::function<void()> completion)
{
    std::lock_guard lock(m_mutex);
    m_completion = std::move(completion);
}

TTaskWaitGroup::TMembers TTaskWaitGroup::members()
{
    std::lock_guard lock(m_mutex);
    return {m_members, m_groups};
}

// Applied outside the lock: a cancelled member tells this group at once.
void TTaskWaitGroup::setPaused(bool paused)
{
    const TMembers all = members();
    for (const AlignedRecordHandle& member : all.states)
        member.setPaused(paused);
    for (const TRetainPtr<TTaskWaitGroup>& group : all.groups)
        group->setPaused(paused);
}

void TTaskWaitGroup::cancel()
{
    const TMembers all = members();
    for (const AlignedRecordHandle& member : all.states)
        member.cancel();
    for (const TRetainPtr<TTaskWaitGroup>& group : all.groups)
        group->cancel();
}

int32_t TTaskWaitGroup::pending()
{
    std::lock_guard lock(m_mutex);
    return m_pending;
}

bool TTaskWaitGroup::isComplete()
{
    std::lock_guard lock(m_mutex);
    return m_complete;
}

void TTaskWaitGroup::memberFinished(bool cancelled)
{
    TRetainPtr<TCallback> callback;
    TRetainPtr<TTaskWaitGroup> parent;
    std::function<void()> completion;
    bool success = false;
    {
        std::lock_guard lock(m_mutex);
        m_anyCancelled = m_anyCancelled || cancelled;
        if (--m_pending > 0)
            return;
        m_complete = true;
        success = !m_anyCancelled;
        callback = m_callback;
        parent = std::move(m_parent);
        completion = m_completion;
    }
    // Kept alive by this reference while the others are told.
    const TRetainPtr<TTaskWaitGroup> self(this);
    std::exception_ptr failure;
    if (callback && callback->hasFunction()) {
        try {
            callback->deliver(reinterpret_cast<void*>(static_cast<intptr_t>(m_id)), self, success);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (parent) {
        try {
            parent->memberFinished(!success);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (completion) {
        try {
            completion();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}
