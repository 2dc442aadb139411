#pragma once

#include "base/types.h"

// Fixed-capacity UTF-16 text over a caller's buffer.
class TFixedString16
{
public:
    TFixedString16(Halvorn::char16* buffer, Halvorn::int32 capacity) : buffer(buffer), capacity(capacity) {}

    // Copies at most capacity - 1 units and terminates the buffer.
    TFixedString16& operator=(const Halvorn::char16* text);
    TFixedString16& operator=(const char* text);

    // "%.*lf"; true unless formatting fails.
    bool printDouble(double value, Halvorn::int32 precision);
    // "%lf"; false only when the text ends before any field (a text without a
    // number answers true and leaves the value unchanged).
    bool scanDouble(double& value) const;

    const Halvorn::char16* text() const { return buffer; }
    Halvorn::int32 size() const { return capacity; }

private:
    Halvorn::char16* buffer;
    Halvorn::int32 capacity;
};
