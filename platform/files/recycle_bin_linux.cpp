// The recycle bin of this platform is the freedesktop trash: the home trash
// below the user's data folder and the ".Trash-<uid>" / ".Trash/<uid>"
// folders at the top of other volumes.

#include "platform/files/local_filesystem.h"

#include "platform/files/native_path.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace Halvorn::FS {

namespace {

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool isTrashComponent(std::string_view path)
{
    constexpr std::string_view kTrash = "/.Trash";
    for (size_t at = path.find(kTrash); at != std::string_view::npos; at = path.find(kTrash, at + 1)) {
        std::string_view rest = path.substr(at + kTrash.size());
        if (!rest.starts_with('-') && !rest.starts_with('/'))
            continue;
        rest.remove_prefix(1);
        if (allDigits(rest.substr(0, rest.find('/'))))
            return true;
    }
    return false;
}

std::string homeTrash()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? std::string() : QFile::encodeName(data + QStringLiteral("/Trash/")).toStdString();
}

} // namespace

Expected<bool> LocalFilesystem::isInRecycleBin(const Path& path) const
{
    if (path.empty())
        return errorFromErrno(EINVAL);
    const std::string& text = path.str();
    if (text.find("$Recycle Bin") != std::string::npos)
        return true;
    const std::string home = homeTrash();
    return (!home.empty() && text.starts_with(home)) || isTrashComponent(text);
}

Expected<void> LocalFilesystem::moveToRecycleBin(const Path& path) const
{
    const std::string native = toNativePath(path.str());
    struct stat status;
    if (::lstat(native.c_str(), &status) != 0)
        return errorFromLastError();
    errno = 0;
    if (!QFile::moveToTrash(QFile::decodeName(QByteArray::fromStdString(native))))
        return errorFromErrno(errno != 0 ? errno : EIO);
    return {};
}

} // namespace Halvorn::FS
