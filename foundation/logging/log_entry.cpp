#include "foundation/logging/log_entry.h"

#include <cstdio>

QByteArray TLogEntry<double>::text() const
{
    // The widest "%.2lf" text (of the largest double) has 313 characters.
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, "%.2lf", payload);
    if (length <= 0)
        return {};
    return QByteArray(buffer, length < int(sizeof buffer) ? length : int(sizeof buffer) - 1);
}

QByteArray TLogEntry<std::chrono::nanoseconds>::text() const
{
    return QByteArray::number(qlonglong(payload.count()));
}
