#pragma once

// Walks one local folder or a whole tree. Errors never escape: they become
// the current result and the walk ends there.

#include "platform/files/filesystem.h"

#include <deque>
#include <filesystem>
#include <set>
#include <utility>

namespace Halvorn::FS {

// One level of walking: a plain or a recursive standard iterator.
class DirectoryCursor
{
public:
    // error receives the failure to open the folder.
    DirectoryCursor(bool recursive, bool skipPermissionDenied, const Path& path, std::error_code& error);

    bool atEnd() const;
    const std::filesystem::directory_entry& entry() const;
    void increment(std::error_code& error);
    bool recursive() const noexcept { return m_recursive; }
    const std::string& path() const noexcept { return m_path; }
    // The folder the cursor was opened on, by device and inode.
    std::pair<dev_t, ino_t> folderId() const noexcept { return m_folderId; }

private:
    bool m_recursive;
    std::string m_path;
    std::filesystem::directory_iterator m_plain;
    std::filesystem::recursive_directory_iterator m_tree;
    std::pair<dev_t, ino_t> m_folderId {0, 0};
};

class LocalDirectoryIterator
{
public:
    LocalDirectoryIterator(const Path& path, IterationOption option);
    virtual ~LocalDirectoryIterator() = default;

    // Moves to the next entry; after the end entry or an error nothing changes.
    virtual void advance();
    // An empty path with type None is the end.
    virtual const Expected<DirectoryEntry>& current() const { return m_current; }

private:
    void open(const Path& path);
    bool pushCursor(const Path& path, std::string_view operation);
    bool followShellLink();

    bool m_recursive;
    bool m_followShellLinks;
    bool m_skipPermissionDenied;
    std::deque<DirectoryCursor> m_stack;
    Expected<DirectoryEntry> m_current {DirectoryEntry {}};
};

FileType toFileType(std::filesystem::file_type type) noexcept;

} // namespace Halvorn::FS
