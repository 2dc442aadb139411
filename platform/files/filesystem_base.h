#pragma once

// Default bodies of nine IFilesystem operations, written only in terms of
// the others (through the virtual slots, so overrides carry through).

#include "platform/files/filesystem.h"

namespace Halvorn::FS {

class FilesystemBase : public IFilesystem
{
public:
    Path absolutePath(const Path& path) const override;
    Expected<bool> isFile(const Path& path) const override;
    Expected<bool> isDirectory(const Path& path) const override;
    Expected<bool> isLink(const Path& path) const override;
    Expected<bool> isOther(const Path& path) const override;
    Expected<bool> isEmpty(const Path& path) const override;
    Expected<ArrayList<DirectoryEntry>> glob(const Path& path, std::string_view pattern,
                                             IterationOption option) const override;
    // A malformed expression gives the error code EINVAL (generic category)
    // with the expression in the message; no folder is read then.
    Expected<ArrayList<DirectoryEntry>> globRegEx(const Path& path, std::string_view expression,
                                                  IterationOption option) const override;
    Expected<DirectoryMonitorPtr> createMonitor() const override;
};

// "." → "\.", "?" → ".", "*" → ".*", "[!" → "[^", in that order; nothing else
// is escaped, bracket classes pass through.
std::string globToRegex(std::string_view pattern);

} // namespace Halvorn::FS
