#include "lib.qtx/source/documents/task_scopes.h"

#include "foundation/events/event_type_id.h"
#include "foundation/threads/thread_context.h"

#include <typeinfo>

namespace {

// Filled during static initialisation, so that scopes look their keys up
// without the type table's lock.
int64_t gTagIds[4] = {
    GetEventTypeId(nullptr, typeid(kUserExplitlyOpensDoc)),
    GetEventTypeId(nullptr, typeid(kSkipExplitHandlingOfDocOpening)),
    GetEventTypeId(nullptr, typeid(kForceViewForAllDocuments)),
    GetEventTypeId(nullptr, typeid(kCancelledOperation)),
};

} // namespace

template <>
int64_t TaskTagId<kUserExplitlyOpensDoc>()
{
    return gTagIds[0];
}

template <>
int64_t TaskTagId<kSkipExplitHandlingOfDocOpening>()
{
    return gTagIds[1];
}

template <>
int64_t TaskTagId<kForceViewForAllDocuments>()
{
    return gTagIds[2];
}

template <>
int64_t TaskTagId<kCancelledOperation>()
{
    return gTagIds[3];
}

TValueTaskScope* FindValueTaskScope(int64_t tagId)
{
    return static_cast<TValueTaskScope*>(FindTaskScope(CurrentThreadContext().taskScopes, TaskScopeKey(tagId)));
}

int32_t TaskScopeValue(int64_t tagId)
{
    const TValueTaskScope* scope = FindValueTaskScope(tagId);
    return scope ? scope->value : 0;
}
