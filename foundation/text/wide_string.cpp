#include "foundation/text/wide_string.h"

namespace {

bool InSet(char16_t c, const char16_t* set) noexcept
{
    for (const char16_t* s = set; *s; ++s) {
        if (*s == c)
            return true;
    }
    return false;
}

} // namespace

bool IsBlank(char16_t c) noexcept
{
    return c == u' ' || c == u'\t';
}

char16_t* WideCopy(char16_t* destination, const char16_t* source) noexcept
{
    char16_t* d = destination;
    while ((*d++ = *source++) != 0) {
    }
    return destination;
}

char16_t* WideAppend(char16_t* destination, const char16_t* source) noexcept
{
    WideCopy(destination + WideLength(destination), source);
    return destination;
}

const char16_t* WideFind(const char16_t* text, const char16_t* needle) noexcept
{
    if (!*needle)
        return text;
    for (; *text; ++text) {
        const char16_t* t = text;
        const char16_t* n = needle;
        while (*n && *t == *n) {
            ++t;
            ++n;
        }
        if (!*n)
            return text;
    }
    return nullptr;
}

int WideCompare(const char16_t* a, const char16_t* b) noexcept
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

int WideCompareN(const char16_t* a, const char16_t* b, size_t n) noexcept
{
    if (n == 0)
        return 0;
    size_t i = 0;
    while (i + 1 < n && a[i] && a[i] == b[i])
        ++i;
    return int(a[i]) - int(b[i]);
}

const char16_t* WideFindChar(const char16_t* text, char16_t c) noexcept
{
    for (;; ++text) {
        if (*text == c)
            return text;
        if (!*text)
            return nullptr;
    }
}

const char16_t* WideFindAnyOf(const char16_t* text, const char16_t* set) noexcept
{
    for (; *text; ++text) {
        if (InSet(*text, set))
            return text;
    }
    return nullptr;
}

size_t WideSpanNotOf(const char16_t* text, const char16_t* set) noexcept
{
    size_t n = 0;
    while (text[n] && !InSet(text[n], set))
        ++n;
    return n;
}

const char16_t* WideExtension(const char16_t* text) noexcept
{
    const char16_t* dot = nullptr;
    for (; *text; ++text) {
        if (*text == u'.')
            dot = text;
    }
    return dot;
}

size_t WideLength(const char16_t* text) noexcept
{
    if (!text)
        return 0;
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

char16_t* WideFill(char16_t* destination, char16_t c, size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
        destination[i] = c;
    return destination;
}

int32_t WideToInt(const char16_t* text) noexcept
{
    if (!text)
        return 0;
    while (IsBlank(*text))
        ++text;
    bool negative = false;
    if (*text == u'-' || *text == u'+') {
        negative = *text == u'-';
        ++text;
    }
    // The magnitude may reach 2147483648 for a negative number.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + (*text - u'0');
        if (value > limit)
            value = limit; // saturated; keep reading the digits
    }
    return int32_t(negative ? -value : value);
}
