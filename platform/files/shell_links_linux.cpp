// Shell links on this platform: a symbolic link whose name ends in ".lnk".
// It is reported as a link, resolved where an operation follows links,
// created by writing a new symbolic link, and copied as a new link to the
// same target.

#include "platform/files/local_filesystem.h"

#include "platform/files/local_directory_iterator.h"
#include "platform/files/local_paths_linux.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Halvorn::FS {

using Detail::genericText;
using Detail::systemPath;

bool isShellLinkPath(std::string_view path)
{
    const std::string_view ext = Halvorn::Core::extensionWithoutDot(path);
    if (ext.size() != 3)
        return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(ext[0]) == 'l' && lower(ext[1]) == 'n' && lower(ext[2]) == 'k';
}

Expected<Path> LocalFilesystem::resolveLink(const Path& path) const
{
    std::error_code code;
    const fs::path target = fs::read_symlink(systemPath(path), code);
    if (code)
        return errorFromErrno(code.value());
    if (target.empty())
        return errorFromErrno(ENOENT);
    Path result(genericText(target));
    // A relative target counts from the link's own folder.
    if (!result.isAbsolute()) {
        std::string folder = path.str();
        folder.resize(folder.size() - Halvorn::Core::fileName(folder).size());
        result = folder.empty() ? result : Path(folder).joined(result);
    }
    return result;
}

Expected<Path> LocalFilesystem::resolveIfShellLink(const Path& path) const
{
    if (isShellLinkPath(path.str()))
        return resolveLink(path);
    return path;
}

Expected<Path> LocalFilesystem::createShellLink(const Path& target, const Path& link) const
{
    std::string linkText = link.str();
    Halvorn::Core::replaceExtension(linkText, ".lnk");
    // The link keeps an absolute target, as shell links do, so that it does
    // not change meaning with the folder it lies in.
    const std::string targetText = toNativePath(absolutePath(target).str());
    const std::string linkNative = toNativePath(linkText);
    // Written beside the final name and renamed over it: an existing link
    // file is replaced, never left half-written.
    const std::string temporary = linkNative + ".~" + std::to_string(::getpid());
    if (::symlink(targetText.c_str(), temporary.c_str()) != 0)
        return errorFromLastError();
    if (::rename(temporary.c_str(), linkNative.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return errorFromErrno(error);
    }
    return Path(linkText);
}

Expected<void> LocalFilesystem::copyShellLink(const Path& source, const Path& destination) const
{
    const Expected<Path> target = resolveLink(source);
    if (!target)
        return target.error();
    const Expected<Path> written = createShellLink(*target, destination);
    if (!written)
        return written.error();
    return {};
}

Expected<Path> LocalFilesystem::canonicalPath(const Path& path) const
{
    const Expected<Path> resolved = resolveIfShellLink(path);
    if (!resolved)
        return resolved;
    std::string canonical = Halvorn::Core::lexicallyNormal(toNativePath(resolved->str()));
    if (canonical.size() >= PATH_MAX)
        return errorFromErrno(ENAMETOOLONG);
    return Path(fromNativePath(std::move(canonical)));
}

Expected<FileType> LocalFilesystem::fileType(const Path& path, bool followLinks) const
{
    Path subject = path;
    if (followLinks) {
        const Expected<Path> resolved = resolveIfShellLink(path);
        if (!resolved)
            return resolved.error();
        subject = *resolved;
    } else if (isShellLinkPath(path.str())) {
        return FileType::Link; // even when the link file does not exist
    }
    std::error_code code;
    const fs::file_status status = fs::status(systemPath(subject), code);
    if (code && status.type() != fs::file_type::not_found)
        return errorFromFilesystem(code, "status", subject.str());
    return toFileType(status.type());
}

Expected<uint64_t> LocalFilesystem::fileSize(const Path& path) const
{
    const Expected<Path> resolved = resolveIfShellLink(path);
    if (!resolved)
        return resolved.error();
    std::error_code code;
    const uintmax_t size = fs::file_size(systemPath(*resolved), code);
    if (code)
        return errorFromFilesystem(code, "file_size", resolved->str());
    return uint64_t(size);
}

} // namespace Halvorn::FS
