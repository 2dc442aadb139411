#pragma once

// The once-per-process warnings of the envelope operations.

#include "foundation/logging/log_categories.h"

#include <atomic>

// One flag per message, never reset; two simultaneous first calls may warn twice.
inline void EnvelopeWarnOnce(std::atomic<bool>& flag, const char* function, int number)
{
    if (!flag.exchange(true, std::memory_order_relaxed))
        qCWarning(LogNoGoZone, "%s", MakeFunctionLineText(function, number).constData());
}
