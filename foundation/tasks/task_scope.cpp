#include "foundation/tasks/task_scope.h"

#include "foundation/memory/growth_steps.h"
#include "foundation/threads/thread_context.h"

#include <algorithm>

TTaskScope::TTaskScope(const void* key)
    : m_key(key)
{
    enter();
}

TTaskScope::TTaskScope(const void* key, bool active)
    : m_key(active ? key : nullptr)
{
    enter();
}

void TTaskScope::enter()
{
    if (!m_key)
        return;
    if (m_depth == 0) {
        TTaskScopeStack& stack = CurrentThreadContext().taskScopes;
        if (stack.size() == stack.capacity()) {
            const uint64_t grown = GrowByGoldenRatio(uint64_t(stack.capacity()));
            stack.reserve(int(std::max<uint64_t>({8, uint64_t(stack.size()) + 1, std::min<uint64_t>(grown, INT32_MAX)})));
        }
        stack.append(this);
    }
    ++m_depth;
}

void TTaskScope::leave()
{
    if (m_depth <= 0)
        return;
    if (--m_depth == 0) {
        TTaskScopeStack& stack = CurrentThreadContext().taskScopes;
        if (!stack.isEmpty())
            stack.erase(stack.size() - 1, stack.size());
    }
}

TTaskScope* FindTaskScope(const TTaskScopeStack& stack, const void* key)
{
    for (int i = stack.size() - 1; i >= 0; --i) {
        auto* scope = static_cast<TTaskScope*>(const_cast<void*>(stack[i]));
        if (scope->key() == key)
            return scope;
    }
    return nullptr;
}
