#pragma once

// Conversions between the layer's generic paths and std::filesystem paths,
// shared by the local file system's sources.

#include "platform/files/native_path.h"
#include "platform/files/path.h"

#include <filesystem>

namespace Halvorn::FS::Detail {

inline std::filesystem::path systemPath(const Halvorn::Core::Path& path)
{
    return std::filesystem::path(toNativePath(path.str()));
}

inline std::string genericText(const std::filesystem::path& path)
{
    return fromNativePath(path.string());
}

} // namespace Halvorn::FS::Detail
