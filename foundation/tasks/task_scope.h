#pragma once

// Task scopes mark, on the calling thread, that the thread runs inside some
// operation, so that code deeper in the call chain can find out without a
// parameter passed through. A scope is often the first part of a larger
// object that carries the operation's data; whoever finds it casts it back.

#include "source/shared/inline_array.h"

#include <cstdint>

class TTaskScope
{
public:
    // Registers the scope on the calling thread. A null key gives a scope
    // that does nothing.
    explicit TTaskScope(const void* key);
    // Registers only when active is set.
    TTaskScope(const void* key, bool active);
    ~TTaskScope() { leave(); }
    TTaskScope(const TTaskScope&) = delete;
    TTaskScope& operator=(const TTaskScope&) = delete;

    // Nested enters of one scope are counted and push it once. Enter and
    // leave on the thread that constructed the scope, in nested order.
    void enter();
    void leave();

    const void* key() const { return m_key; }
    int32_t depth() const { return m_depth; }

private:
    const void* m_key;
    int32_t m_depth = 0;
};

// The stack of the thread's context (CurrentThreadContext().taskScopes):
// innermost scope last.
using TTaskScopeStack = TInlineArray<const void*, 16>;

// The innermost scope of the key registered on the stack, or null. Only
// the owning thread may search its stack.
TTaskScope* FindTaskScope(const TTaskScopeStack& stack, const void* key);

// The key that stands for a registered type id (GetEventTypeId).
inline const void* TaskScopeKey(int64_t typeId)
{
    return reinterpret_cast<const void*>(static_cast<intptr_t>(typeId));
}
