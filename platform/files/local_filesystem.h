#pragma once

// The file system of local paths: every URI with no scheme or the scheme
// "file" ends here. Stateless; any thread may call any operation.
//
// On this platform a shell link is a symbolic link whose name ends in ".lnk"
// (any letter case); other symbolic links are followed wherever a status is
// read. System-category error codes are errno values.

#include "platform/files/filesystem_base.h"

namespace Halvorn::FS {

class LocalFilesystem final : public FilesystemBase
{
public:
    static const LocalFilesystem& instance();

    URI makeUri(const Path& path) const override;
    bool queryFlag() const override { return false; }
    Path currentPath() const override;
    Path tempDirectory() const override;
    const std::string& invalidFileNameChars() const override;
    bool isValidFileName(std::string_view name) const override;
    std::string makeValidFileName(std::string_view name, int replacement) const override;
    Expected<Path> canonicalPath(const Path& path) const override;
    Expected<FileType> fileType(const Path& path, bool followLinks) const override;
    Expected<uint64_t> fileSize(const Path& path) const override;
    Expected<int64_t> lastWriteTime(const Path& path) const override;
    Expected<bool> exists(const Path& path) const override;
    Expected<bool> isInRecycleBin(const Path& path) const override;
    Expected<Path> resolveLink(const Path& path) const override;
    Expected<void> visitEntries(const Path& path, IterationOption option, const Visitor& visitor) const override;
    Expected<ArrayList<std::string>> listDrives() const override;
    Expected<Path> volumeRoot(std::string_view path) const override;
    Expected<VolumeInfo> volumeInfo(const Path& path) const override;
    Expected<DirectoryMonitorPtr> createMonitor() const override;
    Expected<void> setCurrentPath(const Path& path) const override;
    Expected<void> createFile(const Path& path) const override;
    Expected<FileStreamPtr> openFile(const Path& path, int mode, int buffered) const override;
    Expected<void> createDirectory(const Path& path) const override;
    Expected<void> createDirectories(const Path& path) const override;
    Expected<void> createHardLink(const Path& target, const Path& link) const override;
    Expected<Path> createShellLink(const Path& target, const Path& link) const override;
    Expected<void> copy(const Path& source, const Path& destination) const override;
    Expected<void> copyRecursive(const Path& source, const Path& destination) const override;
    Expected<void> rename(const Path& oldPath, const Path& newPath) const override;
    Expected<void> remove(const Path& path) const override;
    Expected<void> removeAll(const Path& path) const override;
    Expected<void> setLastWriteTime(const Path& path, int64_t time) const override;
    Expected<void> moveToRecycleBin(const Path& path) const override;

    // For a shell link path resolveLink, for any other path the path itself.
    Expected<Path> resolveIfShellLink(const Path& path) const;

private:
    LocalFilesystem() = default;
    Expected<void> copyShellLink(const Path& source, const Path& destination) const;
    Expected<void> copyDirectory(const Path& source, const Path& destination, bool recursive) const;
};

// Whether the file name's extension is "lnk" in any letter case.
bool isShellLinkPath(std::string_view path);

// Ticks of 100 ns between 1601-01-01 and 1970-01-01.
inline constexpr int64_t kFileTimeEpochDifference = 116444736000000000LL;

} // namespace Halvorn::FS
