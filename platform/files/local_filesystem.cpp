#include "platform/files/local_filesystem.h"

#include "platform/files/directory_iterator.h"
#include "platform/files/file_names.h"
#include "platform/files/local_directory_monitor.h"
#include "platform/files/local_paths_linux.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Halvorn::FS {

using Detail::genericText;
using Detail::systemPath;

namespace {

constexpr int64_t kTicksPerSecond = 10000000;

// A shell link is the link file itself, so its own status counts, not its
// target's: it exists even when the target is gone.
int statusOf(const Path& path, struct stat& status)
{
    const std::string native = toNativePath(path.str());
    return isShellLinkPath(path.str()) ? ::lstat(native.c_str(), &status) : ::stat(native.c_str(), &status);
}

Expected<void> fromErrorCode(const std::error_code& code, std::string_view operation, const Path& path1,
                             const Path& path2 = {})
{
    if (code)
        return errorFromFilesystem(code, operation, path1.str(), path2.str());
    return {};
}

// Puts the source's modification time on a copy, as copies on the original
// platform do, so that stamps of time and size still match the copy.
void keepModificationTime(const fs::path& source, const fs::path& destination)
{
    struct stat status;
    if (::stat(source.c_str(), &status) != 0)
        return;
    const struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    (void)::utimensat(AT_FDCWD, destination.c_str(), times, 0);
}

} // namespace

const LocalFilesystem& LocalFilesystem::instance()
{
    static const LocalFilesystem filesystem;
    return filesystem;
}

URI LocalFilesystem::makeUri(const Path& path) const
{
    return URI::fromPath(path);
}

Path LocalFilesystem::currentPath() const
{
    std::error_code code;
    const fs::path current = fs::current_path(code);
    if (code)
        return {};
    return Path(genericText(current));
}

Path LocalFilesystem::tempDirectory() const
{
    std::error_code code;
    std::string text = fs::temp_directory_path(code).string();
    if (code)
        return {};
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return Path(fromNativePath(std::move(text)));
}

const std::string& LocalFilesystem::invalidFileNameChars() const
{
    return FS::invalidFileNameChars();
}

bool LocalFilesystem::isValidFileName(std::string_view name) const
{
    return FS::isValidFileName(name);
}

std::string LocalFilesystem::makeValidFileName(std::string_view name, int replacement) const
{
    return FS::makeValidFileName(name, replacement);
}

Expected<void> LocalFilesystem::setCurrentPath(const Path& path) const
{
    std::error_code code;
    fs::current_path(systemPath(path), code);
    return fromErrorCode(code, "current_path(const path&)", path);
}

Expected<int64_t> LocalFilesystem::lastWriteTime(const Path& path) const
{
    struct stat status;
    if (statusOf(path, status) != 0)
        return errorFromFilesystem(std::error_code(errno, std::system_category()), "last_write_time", path.str());
    return int64_t(status.st_mtim.tv_sec) * kTicksPerSecond + status.st_mtim.tv_nsec / 100;
}

Expected<void> LocalFilesystem::setLastWriteTime(const Path& path, int64_t time) const
{
    // Whole seconds only, the fraction dropped toward zero.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(time / kTicksPerSecond), 0}};
    const int flags = isShellLinkPath(path.str()) ? AT_SYMLINK_NOFOLLOW : 0;
    if (::utimensat(AT_FDCWD, toNativePath(path.str()).c_str(), times, flags) != 0)
        return errorFromLastError();
    return {};
}

Expected<bool> LocalFilesystem::exists(const Path& path) const
{
    struct stat status;
    if (statusOf(path, status) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    return errorFromFilesystem(std::error_code(errno, std::system_category()), "exists", path.str());
}

Expected<void> LocalFilesystem::createFile(const Path& path) const
{
    const int fd = ::open(toNativePath(path.str()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errorFromLastError();
    ::close(fd);
    return {};
}

Expected<void> LocalFilesystem::createDirectory(const Path& path) const
{
    std::error_code code;
    fs::create_directory(systemPath(path), code);
    if (!code && !fs::is_directory(systemPath(path), code))
        code = std::make_error_code(std::errc::file_exists);
    return fromErrorCode(code, "create_directory", path);
}

Expected<void> LocalFilesystem::createDirectories(const Path& path) const
{
    std::error_code code;
    fs::create_directories(systemPath(path), code);
    return fromErrorCode(code, "create_directories", path);
}

Expected<void> LocalFilesystem::createHardLink(const Path& target, const Path& link) const
{
    std::error_code code;
    fs::create_hard_link(systemPath(target), systemPath(link), code);
    if (code)
        return IOError {std::error_code(code.value(), std::system_category()), {}};
    return {};
}

Expected<void> LocalFilesystem::rename(const Path& oldPath, const Path& newPath) const
{
    const fs::path from = systemPath(oldPath);
    const fs::path to = systemPath(newPath);
    std::error_code code;
    fs::rename(from, to, code);
    if (code.value() == EXDEV && fs::is_regular_file(fs::symlink_status(from))) {
        // Another volume: a file moves by copy and delete.
        code.clear();
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, code);
        if (!code) {
            keepModificationTime(from, to);
            fs::remove(from, code);
        }
    }
    return fromErrorCode(code, "rename", oldPath, newPath);
}

Expected<void> LocalFilesystem::remove(const Path& path) const
{
    std::error_code code;
    if (fs::remove(systemPath(path), code))
        return {};
    if (code)
        return errorFromFilesystem(code, "remove", path.str());
    return errorFromErrno(ENOENT); // nothing was there to remove
}

Expected<void> LocalFilesystem::removeAll(const Path& path) const
{
    std::error_code code;
    fs::remove_all(systemPath(path), code);
    return fromErrorCode(code, "remove_all", path);
}

Expected<void> LocalFilesystem::copy(const Path& source, const Path& destination) const
{
    const Expected<FileType> type = fileType(source, false);
    if (!type)
        return type.error();
    switch (*type) {
    case FileType::Regular: {
        std::error_code code;
        const fs::path from = systemPath(source);
        const fs::path to = systemPath(destination);
        // Written only when the destination is missing or older than the source.
        if (fs::copy_file(from, to, fs::copy_options::update_existing, code))
            keepModificationTime(from, to);
        return fromErrorCode(code, "copy_file", source, destination);
    }
    case FileType::Directory:
        return copyDirectory(source, destination, false);
    case FileType::Link:
        return copyShellLink(source, destination);
    default:
        return {};
    }
}

Expected<void> LocalFilesystem::copyRecursive(const Path& source, const Path& destination) const
{
    const Expected<FileType> type = fileType(source, false);
    if (type && *type == FileType::Directory)
        return copyDirectory(source, destination, true);
    return copy(source, destination);
}

Expected<void> LocalFilesystem::copyDirectory(const Path& source, const Path& destination, bool recursive) const
{
    struct stat status;
    if (::stat(toNativePath(source.str()).c_str(), &status) != 0)
        return errorFromLastError();
    // The source folder is the template: its permission bits go onto the copy.
    if (::mkdir(toNativePath(destination.str()).c_str(), status.st_mode & 07777) != 0)
        return errorFromLastError();
    if (!recursive)
        return {};
    for (DirectoryIterator it(source, NoIterationOption); !it.atEnd(); it.advance()) {
        const Expected<DirectoryEntry>& entry = it.current();
        if (!entry)
            return entry.error();
        const Expected<void> copied =
            copyRecursive(Path(entry->path), destination.joined(Path(Halvorn::Core::fileName(entry->path))));
        if (!copied)
            return copied;
    }
    return {};
}

Expected<void> LocalFilesystem::visitEntries(const Path& path, IterationOption option, const Visitor& visitor) const
{
    for (DirectoryIterator it(path, option); !it.atEnd(); it.advance()) {
        const Expected<DirectoryEntry>& entry = it.current();
        if (!entry)
            return entry.error();
        if (!visitor(*entry))
            return {};
    }
    return {};
}

Expected<DirectoryMonitorPtr> LocalFilesystem::createMonitor() const
{
    return DirectoryMonitorPtr(std::make_shared<LocalDirectoryMonitor>(this));
}

} // namespace Halvorn::FS
