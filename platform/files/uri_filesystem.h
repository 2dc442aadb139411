#pragma once

// Runs a file-system operation on a URI: the registry picks the file system
// of its scheme, which gets the URI's path. A scheme without an entry gives
// "no filesystem registered to handle URI" and no file system is called.
// For two URIs both must resolve; the operation runs on the first one's file
// system. Stateless; any thread.

#include "platform/files/filesystem.h"

namespace Halvorn::FS {

class URIFilesystem
{
public:
    virtual ~URIFilesystem() = default;

    virtual Expected<URI> absolutePath(const URI& uri) const;
    virtual Expected<URI> canonicalPath(const URI& uri) const;
    virtual Expected<FileType> fileType(const URI& uri, bool followLinks) const;
    virtual Expected<uint64_t> fileSize(const URI& uri) const;
    virtual Expected<int64_t> lastWriteTime(const URI& uri) const;
    virtual Expected<bool> exists(const URI& uri) const;
    virtual Expected<bool> isFile(const URI& uri) const;
    virtual Expected<bool> isDirectory(const URI& uri) const;
    virtual Expected<bool> isLink(const URI& uri) const;
    virtual Expected<bool> isOther(const URI& uri) const;
    virtual Expected<bool> isEmpty(const URI& uri) const;
    virtual Expected<Path> resolveLink(const URI& uri) const;
    virtual Expected<void> visitEntries(const URI& uri, IterationOption option, const Visitor& visitor) const;
    virtual Expected<ArrayList<DirectoryEntry>> glob(const URI& uri, std::string_view pattern,
                                                     IterationOption option) const;
    virtual Expected<ArrayList<DirectoryEntry>> globRegEx(const URI& uri, std::string_view expression,
                                                          IterationOption option) const;
    virtual Expected<VolumeInfo> volumeInfo(const URI& uri) const;
    virtual Expected<void> setCurrentPath(const URI& uri) const;
    virtual Expected<void> createFile(const URI& uri) const;
    virtual Expected<FileStreamPtr> openFile(const URI& uri, int mode, int buffered) const;
    virtual Expected<void> createDirectory(const URI& uri) const;
    virtual Expected<void> createDirectories(const URI& uri) const;
    virtual Expected<void> createHardLink(const URI& target, const URI& link) const;
    // The link file's path as a URI made by the first file system.
    virtual Expected<URI> createShellLink(const URI& target, const URI& link) const;
    virtual Expected<void> copy(const URI& source, const URI& destination) const;
    virtual Expected<void> copyRecursive(const URI& source, const URI& destination) const;
    virtual Expected<void> rename(const URI& oldUri, const URI& newUri) const;
    virtual Expected<void> remove(const URI& uri) const;
    virtual Expected<void> removeAll(const URI& uri) const;
    virtual Expected<void> setLastWriteTime(const URI& uri, int64_t time) const;
    virtual Expected<void> moveToRecycleBin(const URI& uri) const;
};

// The process-wide front end.
URIFilesystem& uriFilesystem();

} // namespace Halvorn::FS
