#pragma once

// One warning per call site for a path that should never be taken; the flag
// is the call site's own.

#include "foundation/logging/log_categories.h"

#include <atomic>

inline void WarnOnce(std::atomic<bool>& flag, const char* function, int line)
{
    if (!flag.exchange(true, std::memory_order_relaxed))
        qCWarning(LogNoGoZone, "%s", MakeFunctionLineText(function, line).constData());
}
