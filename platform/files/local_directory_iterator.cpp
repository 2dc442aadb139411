#include "platform/files/local_directory_iterator.h"

#include "platform/files/local_filesystem.h"
#include "platform/files/local_paths_linux.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace Halvorn::FS {

namespace {

std::string_view openOperation(bool recursive)
{
    return recursive ? "recursive_directory_iterator::recursive_directory_iterator"
                     : "directory_iterator::directory_iterator";
}

std::string_view incrementOperation(bool recursive)
{
    return recursive ? "recursive_directory_iterator::operator++" : "directory_iterator::operator++";
}

} // namespace

FileType toFileType(fs::file_type type) noexcept
{
    switch (type) {
    case fs::file_type::regular:
        return FileType::Regular;
    case fs::file_type::directory:
        return FileType::Directory;
    case fs::file_type::symlink:
        return FileType::Link;
    case fs::file_type::block:
        return FileType::Block;
    case fs::file_type::character:
        return FileType::Character;
    case fs::file_type::fifo:
        return FileType::Fifo;
    case fs::file_type::socket:
        return FileType::Socket;
    default:
        return FileType::Other;
    }
}

DirectoryCursor::DirectoryCursor(bool recursive, bool skipPermissionDenied, const Path& path, std::error_code& error)
    : m_recursive(recursive)
    , m_path(path.str())
{
    const fs::path folder = Detail::systemPath(path);
    const auto options = skipPermissionDenied ? fs::directory_options::skip_permission_denied
                                              : fs::directory_options::none;
    if (recursive)
        m_tree = fs::recursive_directory_iterator(folder, options, error);
    else
        m_plain = fs::directory_iterator(folder, options, error);
    struct stat status;
    if (::stat(folder.c_str(), &status) == 0)
        m_folderId = {status.st_dev, status.st_ino};
}

bool DirectoryCursor::atEnd() const
{
    return m_recursive ? m_tree == fs::recursive_directory_iterator() : m_plain == fs::directory_iterator();
}

const fs::directory_entry& DirectoryCursor::entry() const
{
    return m_recursive ? *m_tree : *m_plain;
}

void DirectoryCursor::increment(std::error_code& error)
{
    if (m_recursive)
        m_tree.increment(error);
    else
        m_plain.increment(error);
}

LocalDirectoryIterator::LocalDirectoryIterator(const Path& path, IterationOption option)
    : m_recursive(option & Recursive)
    , m_followShellLinks(option & FollowShellLinks)
    , m_skipPermissionDenied(option & SkipPermissionDenied)
{
    open(path);
}

void LocalDirectoryIterator::open(const Path& path)
{
    const Expected<bool> present = LocalFilesystem::instance().exists(path);
    if (!present) {
        m_current = present.error();
        return;
    }
    if (!*present) {
        m_current = errorFromErrno(ENOENT);
        return;
    }
    pushCursor(path, openOperation(m_recursive));
}

bool LocalDirectoryIterator::pushCursor(const Path& path, std::string_view operation)
{
    std::error_code error;
    DirectoryCursor cursor(m_recursive, m_skipPermissionDenied, path, error);
    if (error) {
        m_current = errorFromFilesystem(error, operation, path.str());
        return false;
    }
    m_stack.push_back(std::move(cursor));
    return true;
}

void LocalDirectoryIterator::advance()
{
    if (!m_current)
        return;
    while (!m_stack.empty() && m_stack.back().atEnd())
        m_stack.pop_back(); // the cursor below already stands past the entry that led here
    if (m_stack.empty()) {
        m_current = DirectoryEntry {};
        return;
    }
    const size_t top = m_stack.size() - 1;
    const fs::directory_entry& item = m_stack[top].entry();

    std::error_code error;
    const fs::file_status status = item.status(error);
    if (error && status.type() != fs::file_type::not_found) {
        m_current = errorFromFilesystem(error, "directory_entry::status", Detail::genericText(item.path()));
        return;
    }
    DirectoryEntry entry {Detail::genericText(item.path()), toFileType(status.type())};
    if (isShellLinkPath(entry.path)) {
        std::error_code linkError;
        if (entry.type == FileType::Regular || item.is_symlink(linkError))
            entry.type = FileType::Link;
    }
    m_current = std::move(entry);

    if (m_followShellLinks && !followShellLink())
        return;

    m_stack[top].increment(error);
    if (error)
        m_current = errorFromFilesystem(error, incrementOperation(m_stack[top].recursive()), m_stack[top].path());
}

bool LocalDirectoryIterator::followShellLink()
{
    const std::string linkPath = m_current->path;
    if (!isShellLinkPath(linkPath))
        return true;
    const LocalFilesystem& local = LocalFilesystem::instance();
    const Expected<Path> target = local.resolveLink(Path(linkPath));
    if (!target) {
        m_current = target.error();
        return false;
    }
    const Expected<FileType> type = local.fileType(*target, true);
    if (!type) {
        m_current = type.error();
        return false;
    }
    if (*type != FileType::Directory)
        return true;
    // A link back into a folder that is being listed would make the walk
    // endless; such a link is reported but not entered.
    struct stat status;
    if (::stat(toNativePath(target->str()).c_str(), &status) == 0) {
        const std::pair<dev_t, ino_t> id {status.st_dev, status.st_ino};
        if (std::any_of(m_stack.begin(), m_stack.end(), [&](const DirectoryCursor& c) { return c.folderId() == id; }))
            return true;
    }
    // The link entry stays current; a folder that cannot be opened ends the walk.
    const DirectoryEntry linkEntry = *m_current;
    if (!pushCursor(*target, openOperation(m_recursive)))
        return false;
    m_current = linkEntry;
    return true;
}

} // namespace Halvorn::FS
