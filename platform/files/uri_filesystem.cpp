#include "platform/files/uri_filesystem.h"

#include "platform/files/filesystem_registry.h"

namespace Halvorn::FS {

namespace {

// The file system of uri, then fs.*op(path, args...), its result unchanged.
template <class Result, class Op, class... Args>
Expected<Result> onOne(const URI& uri, Op op, Args&&... args)
{
    const Expected<IFilesystem*> fs = filesystemRegistry().lookup(uri);
    if (!fs)
        return fs.error();
    return ((*fs)->*op)(uri.path(), std::forward<Args>(args)...);
}

template <class Result, class Op>
Expected<Result> onTwo(const URI& first, const URI& second, Op op)
{
    const Expected<IFilesystem*> fs = filesystemRegistry().lookup(first);
    if (!fs)
        return fs.error();
    const Expected<IFilesystem*> other = filesystemRegistry().lookup(second);
    if (!other)
        return other.error();
    return ((*fs)->*op)(first.path(), second.path());
}

URI withPath(URI uri, const Path& path)
{
    uri.setLocalPath(path);
    return uri;
}

} // namespace

Expected<URI> URIFilesystem::absolutePath(const URI& uri) const
{
    const Expected<IFilesystem*> fs = filesystemRegistry().lookup(uri);
    if (!fs)
        return fs.error();
    return withPath(uri, (*fs)->absolutePath(uri.path()));
}

Expected<URI> URIFilesystem::canonicalPath(const URI& uri) const
{
    return onOne<Path>(uri, &IFilesystem::canonicalPath).map([&uri](const Path& path) { return withPath(uri, path); });
}

Expected<FileType> URIFilesystem::fileType(const URI& uri, bool followLinks) const
{
    return onOne<FileType>(uri, &IFilesystem::fileType, followLinks);
}

Expected<uint64_t> URIFilesystem::fileSize(const URI& uri) const
{
    return onOne<uint64_t>(uri, &IFilesystem::fileSize);
}

Expected<int64_t> URIFilesystem::lastWriteTime(const URI& uri) const
{
    return onOne<int64_t>(uri, &IFilesystem::lastWriteTime);
}

Expected<bool> URIFilesystem::exists(const URI& uri) const
{
    return onOne<bool>(uri, &IFilesystem::exists);
}

Expected<bool> URIFilesystem::isFile(const URI& uri) const
{
    return onOne<bool>(uri, &IFilesystem::isFile);
}

Expected<bool> URIFilesystem::isDirectory(const URI& uri) const
{
    return onOne<bool>(uri, &IFilesystem::isDirectory);
}

Expected<bool> URIFilesystem::isLink(const URI& uri) const
{
    return onOne<bool>(uri, &IFilesystem::isLink);
}

Expected<bool> URIFilesystem::isOther(const URI& uri) const
{
    return onOne<bool>(uri, &IFilesystem::isOther);
}

Expected<bool> URIFilesystem::isEmpty(const URI& uri) const
{
    return onOne<bool>(uri, &IFilesystem::isEmpty);
}

Expected<Path> URIFilesystem::resolveLink(const URI& uri) const
{
    return onOne<Path>(uri, &IFilesystem::resolveLink);
}

Expected<void> URIFilesystem::visitEntries(const URI& uri, IterationOption option, const Visitor& visitor) const
{
    return onOne<void>(uri, &IFilesystem::visitEntries, option, visitor);
}

Expected<ArrayList<DirectoryEntry>> URIFilesystem::glob(const URI& uri, std::string_view pattern,
                                                        IterationOption option) const
{
    return onOne<ArrayList<DirectoryEntry>>(uri, &IFilesystem::glob, pattern, option);
}

Expected<ArrayList<DirectoryEntry>> URIFilesystem::globRegEx(const URI& uri, std::string_view expression,
                                                             IterationOption option) const
{
    return onOne<ArrayList<DirectoryEntry>>(uri, &IFilesystem::globRegEx, expression, option);
}

Expected<VolumeInfo> URIFilesystem::volumeInfo(const URI& uri) const
{
    return onOne<VolumeInfo>(uri, &IFilesystem::volumeInfo);
}

Expected<void> URIFilesystem::setCurrentPath(const URI& uri) const
{
    return onOne<void>(uri, &IFilesystem::setCurrentPath);
}

Expected<void> URIFilesystem::createFile(const URI& uri) const
{
    return onOne<void>(uri, &IFilesystem::createFile);
}

Expected<FileStreamPtr> URIFilesystem::openFile(const URI& uri, int mode, int buffered) const
{
    return onOne<FileStreamPtr>(uri, &IFilesystem::openFile, mode, buffered);
}

Expected<void> URIFilesystem::createDirectory(const URI& uri) const
{
    return onOne<void>(uri, &IFilesystem::createDirectory);
}

Expected<void> URIFilesystem::createDirectories(const URI& uri) const
{
    return onOne<void>(uri, &IFilesystem::createDirectories);
}

Expected<void> URIFilesystem::createHardLink(const URI& target, const URI& link) const
{
    return onTwo<void>(target, link, &IFilesystem::createHardLink);
}

Expected<URI> URIFilesystem::createShellLink(const URI& target, const URI& link) const
{
    const Expected<IFilesystem*> fs = filesystemRegistry().lookup(target);
    if (!fs)
        return fs.error();
    return onTwo<Path>(target, link, &IFilesystem::createShellLink).map([fs](const Path& written) {
        return (*fs)->makeUri(written);
    });
}

Expected<void> URIFilesystem::copy(const URI& source, const URI& destination) const
{
    return onTwo<void>(source, destination, &IFilesystem::copy);
}

Expected<void> URIFilesystem::copyRecursive(const URI& source, const URI& destination) const
{
    return onTwo<void>(source, destination, &IFilesystem::copyRecursive);
}

Expected<void> URIFilesystem::rename(const URI& oldUri, const URI& newUri) const
{
    return onTwo<void>(oldUri, newUri, &IFilesystem::rename);
}

Expected<void> URIFilesystem::remove(const URI& uri) const
{
    return onOne<void>(uri, &IFilesystem::remove);
}

Expected<void> URIFilesystem::removeAll(const URI& uri) const
{
    return onOne<void>(uri, &IFilesystem::removeAll);
}

Expected<void> URIFilesystem::setLastWriteTime(const URI& uri, int64_t time) const
{
    return onOne<void>(uri, &IFilesystem::setLastWriteTime, time);
}

Expected<void> URIFilesystem::moveToRecycleBin(const URI& uri) const
{
    return onOne<void>(uri, &IFilesystem::moveToRecycleBin);
}

URIFilesystem& uriFilesystem()
{
    static URIFilesystem front;
    return front;
}

} // namespace Halvorn::FS
