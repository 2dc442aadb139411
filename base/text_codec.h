#pragma once

#include "base/types.h"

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

} // namespace Halvorn
