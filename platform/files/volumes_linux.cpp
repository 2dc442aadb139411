// Drives and volumes of the local file system on this platform: the mounted
// file systems of the mount table stand for drives, each named by its mount
// point with a trailing "/" (as drive roots end with one).

#include "platform/files/local_filesystem.h"

#include "platform/files/native_path.h"

#include <QtCore/QFile>
#include <QtCore/QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace Halvorn::FS {

namespace {

bool isRemoteFileSystem(const QByteArray& type)
{
    static const char* const remote[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p",
                                         "afs", "ceph", "glusterfs", "davfs", "fuse.davfs2", "fuse.rclone"};
    return std::any_of(std::begin(remote), std::end(remote), [&](const char* name) { return type == name; });
}

bool readsOne(const std::string& file)
{
    std::ifstream in(file);
    int value = 0;
    return (in >> value) && value == 1;
}

// A partition answers for its disk.
bool isRemovableDevice(const QByteArray& device)
{
    if (!device.startsWith("/dev/"))
        return false;
    const std::string name = device.mid(5).toStdString();
    return readsOne("/sys/class/block/" + name + "/removable") ||
           readsOne("/sys/class/block/" + name + "/../removable");
}

VolumeKind volumeKind(const QStorageInfo& info)
{
    const QByteArray type = info.fileSystemType();
    const QByteArray device = info.device();
    if (isRemoteFileSystem(type) || device.startsWith("//"))
        return VolumeKind::Remote;
    if (type == "iso9660" || type == "udf" || device.startsWith("/dev/sr"))
        return VolumeKind::Optical;
    if (isRemovableDevice(device))
        return VolumeKind::Removable;
    if (device.startsWith("/dev/"))
        return VolumeKind::Fixed;
    return VolumeKind::Other;
}

std::string rootText(const QStorageInfo& info)
{
    std::string root = QFile::encodeName(info.rootPath()).toStdString();
    if (root.empty() || root.back() != '/')
        root += '/';
    return root;
}

} // namespace

Expected<ArrayList<std::string>> LocalFilesystem::listDrives() const
{
    ArrayList<std::string> drives;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        if (info.isValid())
            drives.push_back(fromNativePath(rootText(info)));
    }
    if (drives.empty())
        return errorFromErrno(ENOENT);
    return drives;
}

Expected<Path> LocalFilesystem::volumeRoot(std::string_view pathText) const
{
    if (Halvorn::Core::rootPart(pathText).empty())
        return Path();
    const Expected<ArrayList<std::string>> drives = listDrives();
    if (!drives || drives->empty())
        return Path();
    std::string text(pathText);
    // "/C:/x" is the generic form of a drive path; any other leading "/" is
    // the root of this platform and stays.
    if (Halvorn::Core::driveRootLength(text) != 0 && text[0] == '/')
        text.erase(0, 1);
    // A mount point itself, written without its trailing "/", lies on it too.
    const std::string probe = text.ends_with('/') ? text : text + '/';
    const std::string* best = nullptr;
    for (const std::string& root : *drives) {
        if (probe.starts_with(root) && (!best || root.size() > best->size()))
            best = &root;
    }
    return best ? Path(*best) : Path();
}

Expected<VolumeInfo> LocalFilesystem::volumeInfo(const Path& path) const
{
    VolumeInfo info;
    const QStorageInfo storage(QFile::decodeName(QByteArray::fromStdString(toNativePath(path.str()))));
    if (!storage.isValid())
        return info;
    info.kind = volumeKind(storage);
    info.isOptical = info.kind == VolumeKind::Optical;
    info.isRemovable = info.kind == VolumeKind::Removable;
    info.isReadOnly = storage.isReadOnly();
    info.totalBytes = static_cast<uint64_t>(std::max<qint64>(storage.bytesTotal(), 0));
    info.freeBytes = static_cast<uint64_t>(std::max<qint64>(storage.bytesAvailable(), 0));
    return info;
}

} // namespace Halvorn::FS
