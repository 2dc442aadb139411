#pragma once

// Generic path text and the text handed to the system. On this platform the
// system takes "/" separators and UTF-8 bytes, so the native form only loses
// the Windows long-path prefix "//?/" that stored paths may carry.

#include <string>
#include <string_view>

namespace Halvorn::FS {

inline constexpr std::string_view longPathPrefix = "//?/";

// Drops one long-path prefix, then a second one when it follows.
std::string toNativePath(std::string_view genericPath);
// Takes a system path already in generic form and drops the same prefixes.
std::string fromNativePath(std::string path);

} // namespace Halvorn::FS
