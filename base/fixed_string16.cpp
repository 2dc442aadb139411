#include "base/fixed_string16.h"

#include "base/string.h"

#include <cstdio>
#include <string>

using namespace Halvorn;

TFixedString16& TFixedString16::operator=(const char16* text)
{
    if (!buffer || capacity <= 0)
        return *this;
    int32 n = 0;
    for (; text && text[n] && n < capacity - 1; ++n)
        buffer[n] = text[n];
    buffer[n] = 0;
    return *this;
}

TFixedString16& TFixedString16::operator=(const char* text)
{
    const String wide(text, kCodePageAnsi, -1, true);
    return *this = wide.wideText();
}

bool TFixedString16::printDouble(double value, int32 precision)
{
    char local[512];
    const int n = std::snprintf(local, sizeof(local), "%.*f", precision, value);
    if (n < 0)
        return false;
    *this = local;
    return true;
}

bool TFixedString16::scanDouble(double& value) const
{
    if (!buffer || capacity <= 0)
        return false;
    int32 length = 0;
    while (length < capacity && buffer[length])
        ++length;
    const std::u16string wide(buffer, static_cast<size_t>(length));
    const std::string narrowed = wideToUtf8(wide);
    double scanned = 0;
    const int fields = std::sscanf(narrowed.c_str(), "%lf", &scanned);
    if (fields == EOF)
        return false;
    if (fields == 1)
        value = scanned;
    return true;
}
