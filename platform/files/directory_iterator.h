#pragma once

// The handle through which the local file system walks a folder. The first
// step is taken at construction. An error ends the walk but stays readable as
// the current value.

#include "platform/files/filesystem.h"

#include <memory>

namespace Halvorn::FS {

class LocalDirectoryIterator;

class DirectoryIterator
{
public:
    DirectoryIterator() = default; // the end handle
    DirectoryIterator(const Path& path, IterationOption option);

    void advance();
    const Expected<DirectoryEntry>& current() const noexcept { return m_current; }
    // The walk reached the end of the folder without an error.
    bool atEnd() const noexcept { return m_current.hasValue() && m_current->isEnd(); }

    friend bool operator==(const DirectoryIterator& a, const DirectoryIterator& b);

private:
    void step();

    std::shared_ptr<LocalDirectoryIterator> m_impl;
    Expected<DirectoryEntry> m_current {DirectoryEntry {}};
};

} // namespace Halvorn::FS
