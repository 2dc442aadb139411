#pragma once

#include "base/types.h"

#include <string>

// Code-page conversions of the component base. Narrow text in the ANSI code page
// (0) is UTF-8 here, as everywhere on Linux; 65001 names UTF-8 explicitly. Other
// code pages are not offered: a conversion with one fails.
namespace Halvorn {

inline constexpr uint32 kCodePageAnsi = 0;
inline constexpr uint32 kCodePageUtf8 = 65001;

// Narrow to UTF-16. inLength -1 converts up to and including the terminating zero.
// Capacity 0 asks for the number of units needed. Returns the units written (or
// needed), 0 when the text is not valid in the code page or does not fit.
int32 convertNarrowToWide(uint32 codePage, const char8* in, int32 inLength, char16* out, int32 capacity);

// UTF-16 to narrow, with the same conventions. Unpaired surrogates become U+FFFD.
int32 convertWideToNarrow(uint32 codePage, const char16* in, int32 inLength, char8* out, int32 capacity);

// Conversions of `length` units; an empty result with ok false when the text does
// not convert (ok may be null).
std::u16string narrowToWideText(uint32 codePage, const char8* text, size_t length, bool* ok = nullptr);
std::string wideToNarrowText(uint32 codePage, const char16* text, size_t length, bool* ok = nullptr);

} // namespace Halvorn
