#pragma once

#include "base/types.h"

#include <cstdarg>

// printf-style formatting over both text widths with the conventions of the
// component base's callers: in a narrow format %s is narrow text and %S, %ls, %ws
// are UTF-16; in a wide format %s, %ls, %ws are UTF-16 and %S, %hs narrow. The
// length modifier I64 (and I32) is understood. %n is refused.
namespace Halvorn {

// Writes at most capacity - 1 units and a terminating zero (when capacity > 0).
// Returns the units written, or -1 for a format error.
int32 formatNarrowList(char8* out, int32 capacity, const char8* format, va_list args);
int32 formatWideList(char16* out, int32 capacity, const char16* format, va_list args);

} // namespace Halvorn
