#pragma once

// The reader and writer of WAV files raise their errors through the
// throwing policy.

#include "foundation/system/exception.h"

#include <QtCore/QString>

#include <cstdint>

[[noreturn]] inline void Raise(const QString& message, int64_t code = 0)
{
    RaiseException(TErrorPolicy{}, message, code);
    throw TException(message, code); // not reached: the throwing policy throws
}
