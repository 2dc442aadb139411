#include "foundation/archives/archive_scope.h"

#include "foundation/archives/markup_archive.h"

TArchiveScopeGuard::~TArchiveScopeGuard()
{
    // The bottom entry is the archive's own empty one and stays.
    if (m_stack && m_stack->size() > 1)
        m_stack->pop_back();
}

TArchiveScopeGuard PushArchiveScope(TMarkupArchive& archive, const TAny& value)
{
    std::vector<TAny>& stack = archive.scopeStack();
    stack.push_back(value);
    return TArchiveScopeGuard(&stack);
}
