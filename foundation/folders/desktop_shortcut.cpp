#include "foundation/folders/desktop_shortcut.h"

#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>

#include <mutex>

namespace {

// A value of a desktop entry: the escapes of its string type, so that no
// line break in a title can start a key of its own.
QByteArray EscapedEntryValue(const QString& text)
{
    QByteArray result;
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\': result += "\\\\"; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '\t': result += "\\t"; break;
        default: result += c; break;
        }
    }
    // A leading blank would be taken as white space around the "=".
    if (result.startsWith(' '))
        result.replace(0, 1, "\\s");
    return result;
}

} // namespace

bool CreateDesktopShortcut(const QString& name, const QString& target)
{
    QString fileName = name;
    if (target.isEmpty()
        || !MakeValidFileName(fileName, false, false, false, FileNameReplacementChar(), true))
        return false;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QDir(desktop).exists())
        return false;

    const QString targetPath = TPath(target).toSystemPath();
    QByteArray entry = "[Desktop Entry]\n"
                       "Version=1.0\n"
                       "Type=Link\n";
    entry += "Name=" + EscapedEntryValue(name) + '\n';
    entry += "URL=" + EscapedEntryValue(QString::fromUtf8(QUrl::fromLocalFile(targetPath).toEncoded())) + '\n';

    // Written beside and renamed into place: an entry of that name is
    // replaced as a whole.
    const QString linkPath = QDir(desktop).filePath(fileName + QLatin1String(".desktop"));
    // The save file would write through a symbolic link of that name.
    if (QFileInfo(linkPath).isSymLink() && !QFile::remove(linkPath))
        return false;
    QSaveFile file(linkPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit())
        return false;
    // File managers open only entries that are marked executable; the link
    // works without, so a refusal is no failure.
    QFile::setPermissions(linkPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

TPath CommonAppDataFolder()
{
    static std::mutex mutex;
    static TPath cache;
    const std::lock_guard lock(mutex);
    if (cache.isEmpty()) {
        QString folder;
        const QStringList dirs =
            QString::fromLocal8Bit(qgetenv("XDG_DATA_DIRS")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString& dir : dirs) {
            if (QDir::isAbsolutePath(dir)) {
                folder = QDir::cleanPath(dir);
                break;
            }
        }
        cache = TPath(folder.isEmpty() ? QStringLiteral("/usr/local/share") : folder);
    }
    return cache;
}
