#include "platform/files/filesystem_base.h"

#include <cerrno>
#include <regex>

namespace Halvorn::FS {

namespace {

Expected<bool> typeIs(const Expected<FileType>& type, FileType wanted)
{
    return type.map([wanted](FileType t) { return t == wanted; });
}

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::string globToRegex(std::string_view pattern)
{
    std::string text(pattern);
    replaceAll(text, ".", "\\.");
    replaceAll(text, "?", ".");
    replaceAll(text, "*", ".*");
    replaceAll(text, "[!", "[^");
    return text;
}

Path FilesystemBase::absolutePath(const Path& path) const
{
    if (path.isAbsolute())
        return path;
    return currentPath().joined(path);
}

Expected<bool> FilesystemBase::isFile(const Path& path) const
{
    return typeIs(fileType(path, true), FileType::Regular);
}

Expected<bool> FilesystemBase::isDirectory(const Path& path) const
{
    return typeIs(fileType(path, true), FileType::Directory);
}

Expected<bool> FilesystemBase::isLink(const Path& path) const
{
    return typeIs(fileType(path, false), FileType::Link);
}

Expected<bool> FilesystemBase::isOther(const Path& path) const
{
    const Expected<bool> present = exists(path);
    if (!present || !*present)
        return present;
    return fileType(path, true).map([](FileType t) {
        return t != FileType::Regular && t != FileType::Directory && t != FileType::Link;
    });
}

Expected<bool> FilesystemBase::isEmpty(const Path& path) const
{
    const Expected<bool> directory = isDirectory(path);
    if (!directory)
        return directory;
    if (*directory) {
        bool empty = true;
        // A listing that fails still answers with what it saw.
        (void)visitEntries(path, NoIterationOption, [&empty](const DirectoryEntry&) {
            empty = false;
            return false;
        });
        return empty;
    }
    return fileSize(path).map([](uint64_t size) { return size == 0; });
}

Expected<ArrayList<DirectoryEntry>> FilesystemBase::glob(const Path& path, std::string_view pattern,
                                                         IterationOption option) const
{
    return globRegEx(path, globToRegex(pattern), option);
}

Expected<ArrayList<DirectoryEntry>> FilesystemBase::globRegEx(const Path& path, std::string_view expression,
                                                              IterationOption option) const
{
    std::regex regex;
    try {
        regex.assign(expression.begin(), expression.end(), std::regex::ECMAScript);
    } catch (const std::regex_error& error) {
        std::string message = "invalid regular expression: ";
        message += expression;
        return IOError {std::make_error_code(std::errc::invalid_argument), std::move(message)};
    }
    ArrayList<DirectoryEntry> found;
    const Expected<void> walk = visitEntries(path, option, [&](const DirectoryEntry& entry) {
        const std::string_view name = Halvorn::Core::fileName(entry.path);
        if (std::regex_match(name.begin(), name.end(), regex))
            found.push_back(entry);
        return true;
    });
    if (!walk)
        return walk.error();
    return found;
}

Expected<DirectoryMonitorPtr> FilesystemBase::createMonitor() const
{
    return libraryError(kNoMonitorMessage);
}

} // namespace Halvorn::FS
