#pragma once

// The program's own routines on NUL-terminated UTF-16 strings, in place of
// the C library's wide-string functions (whose wchar_t is 32 bits here).
// Arguments are valid NUL-terminated strings unless said otherwise.

#include <cstddef>
#include <cstdint>

// Tab and space.
bool IsBlank(char16_t c) noexcept;

// Copy or append with the terminator; return destination, which must have room.
char16_t* WideCopy(char16_t* destination, const char16_t* source) noexcept;
char16_t* WideAppend(char16_t* destination, const char16_t* source) noexcept;

// The first occurrence of needle; an empty needle gives text; null when absent.
const char16_t* WideFind(const char16_t* text, const char16_t* needle) noexcept;
// -1, 0 or 1 by code units.
int WideCompare(const char16_t* a, const char16_t* b) noexcept;
// Compares at most n units; the difference of the two units where it
// stopped (the first difference, the end of a or the n-th unit); 0 for n 0.
int WideCompareN(const char16_t* a, const char16_t* b, size_t n) noexcept;
// The first occurrence of c; the terminator itself can be found. Null when absent.
const char16_t* WideFindChar(const char16_t* text, char16_t c) noexcept;
// The first unit that belongs to set, null when none.
const char16_t* WideFindAnyOf(const char16_t* text, const char16_t* set) noexcept;
// Length of the leading run of units not in set.
size_t WideSpanNotOf(const char16_t* text, const char16_t* set) noexcept;
// The last "." of the text, null when there is none.
const char16_t* WideExtension(const char16_t* text) noexcept;
// Units before the terminator; 0 for null.
size_t WideLength(const char16_t* text) noexcept;
// n copies of c (no terminator added); returns destination.
char16_t* WideFill(char16_t* destination, char16_t c, size_t n) noexcept;
// Blanks, an optional sign, decimal digits up to the first other unit.
// Saturates at the 32-bit limits; no digits (or null) give 0.
int32_t WideToInt(const char16_t* text) noexcept;
