#pragma once

// A unique place below the system temporary folder. Nothing is created; the
// caller makes what it wants there. With removeOnDestruction, a file or an
// empty folder at the place is removed when the object ends.

#include <string>

namespace Halvorn::FS {

class IFilesystem;

class TemporaryPath
{
public:
    explicit TemporaryPath(bool removeOnDestruction);
    ~TemporaryPath();
    TemporaryPath(const TemporaryPath&) = delete;
    TemporaryPath& operator=(const TemporaryPath&) = delete;

    const std::string& path() const noexcept { return m_path; }
    // The registry's default file system; null when none is registered.
    IFilesystem* fileSystem() const noexcept { return m_filesystem; }

private:
    IFilesystem* m_filesystem;
    std::string m_path;
    bool m_removeOnDestruction;
};

} // namespace Halvorn::FS
