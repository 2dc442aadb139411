#include "foundation/folders/file_operations.h"

#include "foundation/system/exception.h"
#include "foundation/files/file_events.h"
#include "foundation/folders/file_times.h"
#include "foundation/system/system_error.h"
#include "foundation/paths/system_path_linux.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void Raise(const QString& message, int64_t code)
{
    RaiseException(TErrorPolicy{}, message, code);
    std::abort(); // not reached: the throwing policy always throws
}

// The three permission bits that let someone write.
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

bool IsReadOnlyItem(const QByteArray& systemPath, const struct stat& status)
{
    return (status.st_mode & kAnyWrite) == 0 || ::access(systemPath.constData(), W_OK) != 0;
}

// Restores errno when it goes out of scope, so that clean-up after a failed
// call leaves the caller that call's error.
class TKeepErrno
{
public:
    TKeepErrno() : m_saved(errno) {}
    ~TKeepErrno() { errno = m_saved; }
    TKeepErrno(const TKeepErrno&) = delete;
    TKeepErrno& operator=(const TKeepErrno&) = delete;

private:
    int m_saved;
};

class TFileDescriptor
{
public:
    explicit TFileDescriptor(int fd = -1) : m_fd(fd) {}
    ~TFileDescriptor()
    {
        if (m_fd >= 0) {
            const TKeepErrno keep;
            ::close(m_fd);
        }
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now; false with errno when the system reports a late write error.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAllBytes(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Copies every byte from in to out; the kernel copies within one file system
// (sharing extents where it can), a read and write loop does the rest.
bool CopyDescriptorBytes(int in, int out)
{
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (;;) {
        if (kernelCopy) {
            const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
            if (copied > 0)
                continue;
            if (copied == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            kernelCopy = false; // both offsets are still where the last kernel copy left them
            buffer.resize(size_t(1) << 20);
        }
        const ssize_t count = ::read(in, buffer.data(), buffer.size());
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!WriteAllBytes(out, buffer.data(), size_t(count)))
            return false;
    }
}

// The system's copy with overwriting: bytes and permission bits go to a
// temporary file in the target's folder, which then replaces the target.
// An existing read-only target is refused, as the stored files' system does.
bool SystemCopyFile(const TPath& source, const TPath& target)
{
    const QByteArray targetBytes = SystemPathBytes(target);
    struct stat targetStatus;
    if (::stat(targetBytes.constData(), &targetStatus) == 0 && !S_ISDIR(targetStatus.st_mode)
        && IsReadOnlyItem(targetBytes, targetStatus)) {
        errno = EACCES;
        return false;
    }
    const TFileDescriptor in(::open(SystemPathBytes(source).constData(), O_RDONLY | O_CLOEXEC));
    if (!in.isOpen())
        return false;
    struct stat sourceStatus;
    if (::fstat(in.get(), &sourceStatus) != 0)
        return false;
    if (S_ISDIR(sourceStatus.st_mode)) {
        errno = EISDIR;
        return false;
    }

    const QString targetText = target.toSystemPath();
    const qsizetype slash = targetText.lastIndexOf(u'/');
    QByteArray temporary = QFile::encodeName(targetText.left(slash + 1) + u'.' + targetText.mid(slash + 1))
                           + QByteArrayLiteral(".XXXXXX");
    TFileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!out.isOpen())
        return false;
    const bool copied = CopyDescriptorBytes(in.get(), out.get()) && ::fchmod(out.get(), sourceStatus.st_mode & 0777) == 0
                        && out.close() && ::rename(temporary.constData(), targetBytes.constData()) == 0;
    if (!copied) {
        const TKeepErrno keep;
        ::unlink(temporary.constData());
    }
    return copied;
}

bool SameFile(const TPath& a, const TPath& b)
{
    struct stat first;
    struct stat second;
    return ::stat(SystemPathBytes(a).constData(), &first) == 0 && ::stat(SystemPathBytes(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool MakeFolder(const TPath& folder)
{
    const QByteArray bytes = SystemPathBytes(folder);
    struct stat status;
    if (::stat(bytes.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    if (::mkdir(bytes.constData(), 0777) == 0)
        return true;
    // Another process may have made it meanwhile.
    const int error = errno;
    if (error == EEXIST && ::stat(bytes.constData(), &status) == 0 && S_ISDIR(status.st_mode))
        return true;
    errno = error;
    return false;
}

std::mutex& FolderCreationMutex()
{
    static std::mutex mutex;
    return mutex;
}

// What stands for a path that may not exist yet on its file system: its
// nearest existing ancestor, or the current folder for a relative path of
// which nothing exists.
QString ExistingStandIn(const TPath& path)
{
    const TPath ancestor = FindExistingAncestor(path).first;
    return ancestor.isEmpty() ? QStringLiteral(".") : ancestor.toSystemPath();
}

bool DeviceOf(const TPath& path, dev_t& device)
{
    struct stat status;
    if (::stat(QFile::encodeName(ExistingStandIn(path)).constData(), &status) != 0)
        return false;
    device = status.st_dev;
    return true;
}

// The mount point of the file system that holds (or would hold) the path.
QString MountPointOf(const TPath& path)
{
    QString current = QDir::cleanPath(QFileInfo(ExistingStandIn(path)).absoluteFilePath());
    struct stat status;
    if (::stat(QFile::encodeName(current).constData(), &status) != 0)
        return current;
    const dev_t device = status.st_dev;
    while (current != u'/') {
        QString parent = QFileInfo(current).absolutePath();
        if (parent == current || ::stat(QFile::encodeName(parent).constData(), &status) != 0
            || status.st_dev != device)
            break;
        current = std::move(parent);
    }
    return current;
}

// What the disk-space message names: the drive letter or UNC share of a
// stored Windows path, else the mount point.
QString PartitionName(const TPath& path)
{
    if (TPath::hasDriveLetter(path) || TPath::isUncPath(path))
        return TPath(TPath::root(path, false)).toSystemPath();
    return MountPointOf(path);
}

bool RenameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace flag: test first, then rename.
    struct stat status;
    if (::lstat(to.constData(), &status) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// Moves a file to another file system: copy with its times, then delete the
// source; a source that cannot be deleted takes the copy back.
bool MoveFileAcrossFileSystems(const TPath& source, const TPath& target)
{
    if (NameTaken(target)) {
        errno = EEXIST;
        return false;
    }
    if (!CopyFileWithMessage(source, target, true, 0, false))
        return false;
    if (::unlink(SystemPathBytes(source).constData()) == 0)
        return true;
    const TKeepErrno keep;
    ::unlink(SystemPathBytes(target).constData());
    return false;
}

} // namespace

bool PathExists(const TPath& path, int kind)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path.toSystemPath());
    switch (kind) {
    case kPathFile:
        return info.isFile();
    case kPathFolder:
        return info.isDir();
    case kPathFileOrFolder:
        return info.exists();
    default:
        return info.isFile() || info.isBundle();
    }
}

bool IsDirectory(const TPath& path)
{
    return !path.isEmpty() && QFileInfo(path.toSystemPath()).isDir();
}

bool IsReadOnly(const TPath& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray bytes = SystemPathBytes(path);
    struct stat status;
    return ::stat(bytes.constData(), &status) == 0 && IsReadOnlyItem(bytes, status);
}

bool SetReadOnly(const TPath& path, bool readOnly)
{
    if (path.isEmpty())
        return false;
    const QByteArray bytes = SystemPathBytes(path);
    struct stat status;
    if (::stat(bytes.constData(), &status) != 0)
        return false;
    if (IsReadOnlyItem(bytes, status) == readOnly)
        return true;
    // Making writable gives write permission to the owner alone: never more
    // than the user had before, never the whole world.
    const mode_t mode = readOnly ? (status.st_mode & ~kAnyWrite) : (status.st_mode | S_IWUSR);
    if (::chmod(bytes.constData(), mode & 07777) != 0)
        return false;
    return IsReadOnly(path) == readOnly;
}

bool DeleteFileWithMessage(const TPath& path, bool raise, int force)
{
    if (path.isEmpty())
        return true;
    const QByteArray bytes = SystemPathBytes(path);
    struct stat status;
    bool link = false;
    if (::lstat(bytes.constData(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return true;
    } else if (S_ISDIR(status.st_mode)) {
        return true; // no file at the path
    } else {
        link = S_ISLNK(status.st_mode);
    }

    bool deleted = false;
    if (!link && IsReadOnly(path)) {
        errno = EACCES;
    } else {
        deleted = ::unlink(bytes.constData()) == 0;
    }
    if (!deleted && force == 1) {
        // Like rm -f: a file the user may not write goes as well when its
        // folder allows it.
        if (!link) {
            const TKeepErrno keep;
            SetReadOnly(path, false);
        }
        deleted = ::unlink(bytes.constData()) == 0;
    }
    if (!deleted) {
        const int64_t code = LastSystemError();
        if (raise)
            Raise(QFile::tr("An error occurred. The file could not be deleted."), code);
        return false;
    }
    SendFileEvent(path, kFileDeleted);
    return true;
}

bool CopyFileWithMessage(const TPath& source, const TPath& target, bool keepTimes, int force, bool raise)
{
    if (source == target || SameFile(source, target))
        return true;
    const TPath folder = TPath::parentPath(target);
    if (!folder.isEmpty() && !CreateDirectoryWithMessage(folder, raise))
        return false;

    QDateTime lastRead;
    QDateTime lastModified;
    if (keepTimes && !GetFileTimes(source, nullptr, &lastRead, &lastModified))
        keepTimes = false;

    if (SystemCopyFile(source, target)) {
        if (keepTimes)
            SetFileTimes(target, nullptr, &lastRead, &lastModified);
        return true;
    }
    const int error = errno;
    if (force == 1 && IsReadOnly(target) && SetReadOnly(target, false)) {
        const bool copied = SystemCopyFile(source, target);
        const TKeepErrno keep;
        // Times can be set on read-only files here, so they are kept as asked.
        if (copied && keepTimes)
            SetFileTimes(target, nullptr, &lastRead, &lastModified);
        SetReadOnly(target, true);
        if (copied)
            return true;
    } else {
        errno = error;
    }
    if (raise) {
        const int64_t code = LastSystemError();
        ReportDiskFull(code, target);
        Raise(QFile::tr("An error occurred. The file could not be copied."), code);
    }
    return false;
}

bool CreateDirectoryWithMessage(const TPath& folder, bool raise)
{
    bool created = false;
    if (folder.isEmpty()) {
        errno = ENOENT;
    } else if (QFileInfo(folder.toSystemPath()).isDir()) {
        return true;
    } else {
        const std::lock_guard lock(FolderCreationMutex());
        QString root;
        QStringList components;
        TPath::components(folder, root, components);
        if (!RootExists(folder)) {
            errno = ENOENT;
        } else {
            TPath current(root);
            created = true;
            for (const QString& component : std::as_const(components)) {
                current.append(component);
                if (!MakeFolder(current)) {
                    created = false;
                    break;
                }
            }
        }
    }
    if (!created && raise) {
        const int64_t code = LastSystemError();
        Raise(QFile::tr("An error occurred. The directory could not be created.\n\n\"%1\"").arg(folder.toSystemPath()),
              code);
    }
    return created;
}

bool RenameWithMessage(const TPath& source, const TPath& target, bool sameVolumeRequired, bool raise)
{
    if (source.text() == target.text())
        return true;
    const QByteArray from = SystemPathBytes(source);
    const QByteArray to = SystemPathBytes(target);
    struct stat status;
    const bool sourceExists = ::lstat(from.constData(), &status) == 0;
    const bool folder = sourceExists && S_ISDIR(status.st_mode);

    if (sameVolumeRequired) {
        bool otherVolume = TPath::root(source, false).compare(TPath::root(target, false), kSameFileCase) != 0;
        dev_t targetDevice;
        if (!otherVolume && sourceExists && DeviceOf(TPath::parentPath(target), targetDevice))
            otherVolume = status.st_dev != targetDevice;
        if (otherVolume) {
            errno = EXDEV;
            if (raise) {
                Raise(folder ? QFile::tr("The folder could not be renamed because the new location is on a "
                                         "different volume.")
                             : QFile::tr("The file could not be renamed because the new location is on a "
                                         "different volume."),
                      kErrorNotSameDevice);
            }
            return false;
        }
    }

    bool renamed = RenameNoReplace(from, to);
    if (!renamed && errno == EXDEV && !sameVolumeRequired && sourceExists && S_ISREG(status.st_mode))
        renamed = MoveFileAcrossFileSystems(source, target);
    if (!renamed) {
        // Same name in the same folder: there was nothing to move.
        const bool nothingToDo = TPath::fileName(source) == TPath::fileName(target)
                                 && TPath::parentPath(source).text().compare(TPath::parentPath(target).text(),
                                                                              kSameFileCase)
                                        == 0;
        if (!nothingToDo) {
            const int64_t code = LastSystemError();
            if (raise) {
                Raise(folder ? QFile::tr("The folder could not be renamed. Please make sure that the disk is not "
                                         "write-protected nor one of its files being used.")
                             : QFile::tr("The file could not be renamed. Please make sure that the disk is not "
                                         "write-protected nor the file being used."),
                      code);
            }
            return false;
        }
    }
    SendFileEvent(target, kFileRenamed);
    return true;
}

int64_t GetFileSizeWithMessage(const TPath& path, bool raise)
{
    struct stat status;
    if (!path.isEmpty() && ::stat(SystemPathBytes(path).constData(), &status) == 0)
        return int64_t(status.st_size);
    if (path.isEmpty())
        errno = ENOENT;
    if (raise) {
        const int64_t code = LastSystemError();
        Raise(QFile::tr("%1\nAn error occurred. This file could not be opened.").arg(path.toSystemPath()), code);
    }
    return -1;
}

int64_t FreeDiskSpace(const TPath& path, bool* ok)
{
    struct statvfs status;
    const bool answered = ::statvfs(QFile::encodeName(ExistingStandIn(path)).constData(), &status) == 0;
    if (ok)
        *ok = answered;
    return answered ? int64_t(status.f_bavail) * int64_t(status.f_frsize) : 0;
}

std::pair<TPath, QString> FindExistingAncestor(const TPath& path)
{
    TPath current(path);
    while (!NameTaken(current)) {
        TPath parent = TPath::parentPath(current);
        if (parent.text().compare(current.text(), kSameFileCase) == 0)
            return {TPath(), path.text()};
        current = std::move(parent);
    }
    return {current, path.text().mid(current.size())};
}

bool RootExists(const TPath& path)
{
    const QString root = TPath::root(path, true);
    if (root.isEmpty())
        return true;
    struct stat status;
    return ::stat(SystemPathBytes(TPath(root)).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

void ReportDiskFull(int64_t code, const TPath& path)
{
    if (!IsDiskFullError(code))
        return;
    RaiseException(TErrorPolicy{},
                   QFile::tr("There is not enough disk space on partition \"%1\".").arg(PartitionName(path)), 0);
}
