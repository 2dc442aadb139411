#pragma once

// Scoped state tags: a scope raises a tag on the calling thread for its
// lifetime, with an int value, so that code anywhere deeper on that thread
// can ask whether it runs inside it (and with which value) without a
// parameter passed through. The tags of the dialog layer:
// - AcceptanceTesting::kAcceptanceTestRunning_tag: an acceptance test runs;
//   dialogs then neither stay on top nor take the focus.
// - kCallingSystemFileSelector_tag: the system's file selector is open.
// - kProgressCancel_tag: raised around an operation that reports progress;
//   a progress dialog's cancel sets the innermost one's value to 1.

#include "foundation/events/event_type_id.h"
#include "foundation/tasks/task_scope.h"
#include "foundation/threads/thread_context.h"

#include <typeinfo>

namespace AcceptanceTesting {
struct kAcceptanceTestRunning_tag
{
};
} // namespace AcceptanceTesting
struct kCallingSystemFileSelector_tag
{
};
struct kProgressCancel_tag
{
};

class TStateTagScope : public TTaskScope
{
public:
    TStateTagScope(const void* key, int value)
        : TTaskScope(key)
        , value(value)
    {
    }
    int value;
};

template <typename Tag>
const void* StateTagKey()
{
    static const void* const key = TaskScopeKey(GetEventTypeId(nullptr, typeid(Tag)));
    return key;
}

// Raises the tag on the constructing thread until it ends.
template <typename Tag>
class TScopedStateTag : public TStateTagScope
{
public:
    explicit TScopedStateTag(int value = 1)
        : TStateTagScope(StateTagKey<Tag>(), value)
    {
    }
};

// The innermost scope of the tag on the calling thread, or null.
template <typename Tag>
TStateTagScope* FindStateTag()
{
    return static_cast<TStateTagScope*>(FindTaskScope(CurrentThreadContext().taskScopes, StateTagKey<Tag>()));
}

template <typename Tag>
bool IsStateTagActive()
{
    return FindStateTag<Tag>() != nullptr;
}
