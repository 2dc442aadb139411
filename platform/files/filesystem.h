#pragma once

// The one interface through which the file-system layer reaches files. No
// operation throws for a file-system failure: errors come back as IOError in
// the result. Paths are generic Path texts (UTF-8, "/").

#include "platform/files/array_list.h"
#include "platform/files/io_error.h"
#include "platform/files/path.h"
#include "platform/files/uri.h"
#include "platform/files/volume_info.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Halvorn::FS {

using Halvorn::Core::Path;
using Halvorn::Core::URI;
using Halvorn::Structures::ArrayList;

class IDirectoryMonitor;
class IFileStream;

enum class FileType : int32_t {
    None = 0, // the empty entry that ends a directory walk
    Regular = 1,
    Directory = 2,
    Link = 3, // a shell link when links are not followed
    Block = 4,
    Character = 5,
    Socket = 6,
    Fifo = 7,
    Other = 8, // anything else, a missing path included
};

struct DirectoryEntry
{
    std::string path; // full path, generic form
    FileType type = FileType::None;

    bool isEnd() const noexcept { return path.empty() && type == FileType::None; }
    friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;
};

enum IterationOption : uint32_t {
    NoIterationOption = 0,
    Recursive = 1u << 0,
    FollowShellLinks = 1u << 1,
    SkipPermissionDenied = 1u << 2,
};
constexpr IterationOption operator|(IterationOption a, IterationOption b) noexcept
{
    return static_cast<IterationOption>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// Receives each entry of a walk; false stops it.
using Visitor = std::function<bool(const DirectoryEntry&)>;

using DirectoryMonitorPtr = std::shared_ptr<IDirectoryMonitor>;
using FileStreamPtr = std::shared_ptr<IFileStream>;

class IFilesystem
{
public:
    virtual ~IFilesystem() = default;

    virtual URI makeUri(const Path& path) const = 0;
    virtual bool queryFlag() const = 0;
    // Empty when the system cannot tell.
    virtual Path currentPath() const = 0;
    virtual Path tempDirectory() const = 0;
    virtual const std::string& invalidFileNameChars() const = 0;
    virtual bool isValidFileName(std::string_view name) const = 0;
    virtual std::string makeValidFileName(std::string_view name, int replacement) const = 0;
    virtual Path absolutePath(const Path& path) const = 0;
    virtual Expected<Path> canonicalPath(const Path& path) const = 0;
    virtual Expected<FileType> fileType(const Path& path, bool followLinks) const = 0;
    virtual Expected<uint64_t> fileSize(const Path& path) const = 0;
    // 100-ns ticks since 1970-01-01 UTC.
    virtual Expected<int64_t> lastWriteTime(const Path& path) const = 0;
    virtual Expected<bool> exists(const Path& path) const = 0;
    virtual Expected<bool> isFile(const Path& path) const = 0;
    virtual Expected<bool> isDirectory(const Path& path) const = 0;
    virtual Expected<bool> isLink(const Path& path) const = 0;
    virtual Expected<bool> isOther(const Path& path) const = 0;
    virtual Expected<bool> isEmpty(const Path& path) const = 0;
    virtual Expected<bool> isInRecycleBin(const Path& path) const = 0;
    virtual Expected<Path> resolveLink(const Path& path) const = 0;
    virtual Expected<void> visitEntries(const Path& path, IterationOption option, const Visitor& visitor) const = 0;
    virtual Expected<ArrayList<DirectoryEntry>> glob(const Path& path, std::string_view pattern,
                                                     IterationOption option) const = 0;
    virtual Expected<ArrayList<DirectoryEntry>> globRegEx(const Path& path, std::string_view expression,
                                                          IterationOption option) const = 0;
    virtual Expected<ArrayList<std::string>> listDrives() const = 0;
    virtual Expected<Path> volumeRoot(std::string_view path) const = 0;
    virtual Expected<VolumeInfo> volumeInfo(const Path& path) const = 0;
    virtual Expected<DirectoryMonitorPtr> createMonitor() const = 0;
    virtual Expected<void> setCurrentPath(const Path& path) const = 0;
    virtual Expected<void> createFile(const Path& path) const = 0;
    // mode: OpenMode bits; buffered: non-zero for a block-buffered stream.
    virtual Expected<FileStreamPtr> openFile(const Path& path, int mode, int buffered) const = 0;
    virtual Expected<void> createDirectory(const Path& path) const = 0;
    virtual Expected<void> createDirectories(const Path& path) const = 0;
    virtual Expected<void> createHardLink(const Path& target, const Path& link) const = 0;
    // The path of the link file written.
    virtual Expected<Path> createShellLink(const Path& target, const Path& link) const = 0;
    virtual Expected<void> copy(const Path& source, const Path& destination) const = 0;
    virtual Expected<void> copyRecursive(const Path& source, const Path& destination) const = 0;
    virtual Expected<void> rename(const Path& oldPath, const Path& newPath) const = 0;
    virtual Expected<void> remove(const Path& path) const = 0;
    virtual Expected<void> removeAll(const Path& path) const = 0;
    virtual Expected<void> setLastWriteTime(const Path& path, int64_t time) const = 0;
    virtual Expected<void> moveToRecycleBin(const Path& path) const = 0;
};

} // namespace Halvorn::FS
