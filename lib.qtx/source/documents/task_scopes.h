#pragma once

// The task scopes that mark what the current main-thread operation is
// doing while documents open: whether the user asked for the open himself,
// whether the explicit-open hook already ran, whether every document gets a
// view, and whether the user cancelled a multiple open. Each scope of these
// tags is a TValueTaskScope carrying a signed 32-bit value (0 when pushed).

#include "foundation/tasks/task_scope.h"

#include <cstdint>

struct kUserExplitlyOpensDoc
{
};
struct kSkipExplitHandlingOfDocOpening
{
};
struct kForceViewForAllDocuments
{
};
struct kCancelledOperation
{
};

// The process-wide id of a tag (GetEventTypeId), cached.
template <typename Tag>
int64_t TaskTagId();
template <>
int64_t TaskTagId<kUserExplitlyOpensDoc>();
template <>
int64_t TaskTagId<kSkipExplitHandlingOfDocOpening>();
template <>
int64_t TaskTagId<kForceViewForAllDocuments>();
template <>
int64_t TaskTagId<kCancelledOperation>();

class TValueTaskScope : public TTaskScope
{
public:
    // Pushes nothing when active is false.
    explicit TValueTaskScope(int64_t tagId, bool active = true)
        : TTaskScope(TaskScopeKey(tagId), active)
    {
    }

    int32_t value = 0;
};

// The innermost active scope of the tag on the calling thread, or null.
TValueTaskScope* FindValueTaskScope(int64_t tagId);
inline bool IsTaskScopeActive(int64_t tagId)
{
    return FindValueTaskScope(tagId) != nullptr;
}
// The innermost scope's value; 0 when none is active.
int32_t TaskScopeValue(int64_t tagId);
