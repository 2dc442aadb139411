#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text types of the reflection registry. They are registered under the names
// "Core::String", "Core::StringView" and "Core::StringList"; the names, not
// the C++ types, are what leaves the process.
namespace Halvorn::Core {

using String = std::string;          // UTF-8
using StringView = std::string_view; // data pointer and length, not owning
using StringList = std::vector<std::string>;

static_assert(sizeof(String) == 32);
static_assert(sizeof(StringView) == 16);
static_assert(sizeof(StringList) == 24);

} // namespace Halvorn::Core
