#pragma once

// Values that code saving or loading an enclosing object hands to the
// writers and readers nested in it (the document's folder, for example),
// kept on the archive's scope stack for the life of a guard.

#include "foundation/containers/any.h"

#include <vector>

class TMarkupArchive;

class TArchiveScopeGuard
{
public:
    explicit TArchiveScopeGuard(std::vector<TAny>* stack)
        : m_stack(stack)
    {
    }
    TArchiveScopeGuard(TArchiveScopeGuard&& other) noexcept
        : m_stack(other.m_stack)
    {
        other.m_stack = nullptr;
    }
    TArchiveScopeGuard(const TArchiveScopeGuard&) = delete;
    TArchiveScopeGuard& operator=(const TArchiveScopeGuard&) = delete;
    TArchiveScopeGuard& operator=(TArchiveScopeGuard&&) = delete;
    // Removes the entry it pushed, the top one: guards end in reverse order.
    ~TArchiveScopeGuard();

private:
    std::vector<TAny>* m_stack;
};

// Copies the value onto the top of the archive's scope stack until the
// guard ends; TMarkupArchive::scope() gives the innermost entry.
[[nodiscard]] TArchiveScopeGuard PushArchiveScope(TMarkupArchive& archive, const TAny& value);
