#pragma once

// Reports a programming error of the reflection registry (duplicate names,
// classes missing from a domain). Goes to the warning log of the category
// "Log.Reflection"; nothing stops.
namespace Halvorn::RTK {

void debugWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Halvorn::RTK
