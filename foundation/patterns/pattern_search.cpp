#include "foundation/patterns/pattern_search.h"

#include "foundation/patterns/simple_pattern.h"

int SearchSimplePattern(const char16_t* text, const char16_t* pattern, int caseSensitive, int* start)
{
    int ignoredStart = 0;
    if (!start)
        start = &ignoredStart;
    *start = 0;
    TSimplePatternHandle handle;
    if (!CompilePattern(handle, pattern, caseSensitive))
        return -1;
    return MatchPattern(handle, start, text, PatternFirstMatch, nullptr, nullptr);
}
