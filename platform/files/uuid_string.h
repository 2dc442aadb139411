#pragma once

#include <string>

namespace Halvorn::FS {

// A random version 4 UUID: 36 lower-case characters in groups 8-4-4-4-12.
std::string createUuidString();

// printf formatting into at most 4095 characters; a formatting error gives
// an empty text.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Halvorn::FS
