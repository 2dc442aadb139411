#include "platform/files/native_path.h"

#include "platform/files/path.h"

namespace Halvorn::FS {

namespace {

void dropLongPathPrefixes(std::string& text)
{
    for (int i = 0; i < 2 && text.starts_with(longPathPrefix); ++i)
        text.erase(0, longPathPrefix.size());
}

} // namespace

std::string toNativePath(std::string_view genericPath)
{
    std::string text(genericPath);
    Halvorn::Core::toGenericSeparators(text);
    dropLongPathPrefixes(text);
    return text;
}

std::string fromNativePath(std::string path)
{
    dropLongPathPrefixes(path);
    return path;
}

} // namespace Halvorn::FS
