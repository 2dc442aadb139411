#include "source/audio_files/peaks/image_file_location.h"

#include "source/audio_files/peaks/waveform_image_format.h"
#include "foundation/folders/file_times.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex& SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

TImageFileLocationSettings& StoredSettings()
{
    static TImageFileLocationSettings settings;
    return settings;
}

QString SystemForm(const QString& path)
{
    return TPath(path).toSystemPath();
}

// A relative path that keeps different audio folders apart: the root
// encoded as a first component ("{}" here, "{C}" for a drive), then the
// folder's components.
QString DerivedRelativePath(const QString& audioFolder)
{
    return TPath(TPath::rootEncoded(TPath(audioFolder).text())).toSystemPath();
}

// The deepest folder around the audio folder (itself included) that holds a
// project or a montage, with the name of its data folder; the montage at
// equal depth; empty when there is none.
std::pair<QString, QString> EnclosingProjectFolder(const QString& audioFolder)
{
    QDir folder(audioFolder);
    for (;;) {
        if (QFileInfo::exists(folder.filePath(QStringLiteral("system.mon"))))
            return {folder.absolutePath(), QStringLiteral("system.mon")};
        if (QFileInfo::exists(folder.filePath(QStringLiteral("system.zpj"))))
            return {folder.absolutePath(), QStringLiteral("system.zpj")};
        if (!folder.cdUp())
            return {};
    }
}

QStringList AncillaryFolderCandidates(const QString& audioFolder, const TImageFileLocationSettings& settings,
                                      int32_t mode)
{
    QStringList folders;
    if (settings.projectMontageFolder) {
        const auto [enclosing, dataFolder] = EnclosingProjectFolder(audioFolder);
        if (!enclosing.isEmpty()) {
            const QString relative = QDir(enclosing).relativeFilePath(audioFolder);
            QString folder = enclosing + u'/' + dataFolder + QStringLiteral("/cache");
            if (relative != u'.' && !relative.isEmpty())
                folder += u'/' + relative;
            folders.append(QDir::cleanPath(folder));
        }
    }
    if (settings.independentFolder && !settings.foreignFolder.isEmpty())
        folders.append(QDir::cleanPath(SystemForm(settings.foreignFolder) + u'/' + DerivedRelativePath(audioFolder)));
    if (settings.sideBySide)
        folders.append(audioFolder);
    if (mode == kImagePathCreate || mode == kImagePathNewest) {
        const QString temporary = GetUserAncillaryTempFolder();
        if (!temporary.isEmpty())
            folders.append(QDir::cleanPath(temporary + u'/' + DerivedRelativePath(audioFolder)));
    }
    return folders;
}

QStringList AncillaryFileCandidates(const QString& audioPath, const QString& extension, int32_t mode)
{
    const QFileInfo audio(SystemForm(audioPath));
    if (audio.fileName().isEmpty())
        return {};
    const QString name = audio.fileName() + u'.' + extension;
    QStringList paths;
    for (const QString& folder : AncillaryFolderCandidates(audio.absolutePath(), ImageFileLocationSettings(), mode))
        paths.append(folder + u'/' + name);
    if (mode == kImagePathCreate)
        return paths;

    std::vector<std::pair<QString, QDateTime>> dated;
    for (const QString& path : paths) {
        const QDateTime modified = LastModified(TPath(path));
        if (mode == kImagePathExisting && !modified.isValid())
            continue;
        dated.emplace_back(path, modified);
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        if (a.second.isValid() != b.second.isValid())
            return a.second.isValid();
        return a.second > b.second;
    });
    QStringList ordered;
    for (const auto& entry : dated)
        ordered.append(entry.first);
    return ordered;
}

} // namespace

TImageFileLocationSettings ImageFileLocationSettings()
{
    std::lock_guard lock(SettingsMutex());
    return StoredSettings();
}

void SetImageFileLocationSettings(const TImageFileLocationSettings& settings)
{
    std::lock_guard lock(SettingsMutex());
    StoredSettings() = settings;
}

QStringList GetAncillaryFolders(const QString& audioPath, const TImageFileLocationSettings& settings, int32_t mode)
{
    return AncillaryFolderCandidates(QFileInfo(SystemForm(audioPath)).absolutePath(), settings, mode);
}

QString GetAncillaryFilePath(const QString& audioPath, const QString& extension, int32_t mode)
{
    const QStringList candidates = AncillaryFileCandidates(audioPath, extension, mode);
    return candidates.isEmpty() ? QString() : candidates.first();
}

QString GetUserAncillaryTempFolder()
{
    const QString base = GetReliableGenericTempFolder().toSystemPath();
    if (base.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(base + QStringLiteral("/Korvane-") + QString::number(::geteuid()));
    const QByteArray name = QFile::encodeName(folder);
    (void)::mkdir(name.constData(), 0700); // an existing entry is judged below
    // The system's temporary folder is shared: the name may have been taken
    // by another user or by a link before us.
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()
        || (status.st_mode & 0077) != 0)
        return {};
    return folder;
}

QString GetImageFileName(const QString& audioPath, int32_t kind)
{
    return QFileInfo(SystemForm(audioPath)).fileName() + u'.' + GetImageFileExtension(kind);
}

QStringList GetImageFileCandidates(const QString& audioPath, int32_t kind, int32_t mode)
{
    return AncillaryFileCandidates(audioPath, GetImageFileExtension(kind), mode);
}

QString GetImageFilePath(const QString& audioPath, int32_t kind, int32_t mode)
{
    return GetAncillaryFilePath(audioPath, GetImageFileExtension(kind), mode);
}

QString GetTemporaryImageFilePath(const QString& audioPath)
{
    (void)audioPath; // one temporary folder serves every drive here
    const QString folder = GetUserAncillaryTempFolder();
    if (folder.isEmpty())
        return {};
    return GetTempFilePath(TPath(folder)).toSystemPath();
}
