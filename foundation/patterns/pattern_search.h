#pragma once

// Searching text with a pattern of the program's own matcher
// (foundation/patterns/simple_pattern.h) through its compiled-pattern cache.

// The length of the first match of length 1 or more in the NUL-terminated
// text and, through start, where it begins; 0 or -1 when there is none (-1
// also for a pattern with a syntax error). caseSensitive 0 ignores case.
// Repeated searches with one pattern compile it once. Raises nothing.
int SearchSimplePattern(const char16_t* text, const char16_t* pattern, int caseSensitive, int* start);
