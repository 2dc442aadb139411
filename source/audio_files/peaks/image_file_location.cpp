#include "source/audio_files/peaks/image_file_location.h"

#include "source/audio_files/peaks/waveform_image_format.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/file_times.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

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

// The deepest folder around the audio folder that holds a project or a
// montage, with the name of its data folder; empty when there is none.
std::pair<QString, QString> EnclosingProjectFolder(const QString& audioFolder)
{
    QDir folder(audioFolder);
    for (;;) {
        const bool montage = QFileInfo::exists(folder.filePath(QStringLiteral("system.mon")));
        const bool project = QFileInfo::exists(folder.filePath(QStringLiteral("system.zpj")));
        if (montage || project)
            return {folder.absolutePath(), montage ? QStringLiteral("system.mon") : QStringLiteral("system.zpj")};
        if (!folder.cdUp())
            return {};
    }
}

QStringList CandidateFolders(const QString& audioFolder, int32_t mode)
{
    const TImageFileLocationSettings settings = ImageFileLocationSettings();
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
    if (settings.sideBySide && !settings.independentFolder)
        folders.append(audioFolder);
    if (mode == kImagePathCreate || mode == kImagePathNewest) {
        const QString temp = GetReliableGenericTempFolder().toSystemPath();
        if (!temp.isEmpty())
            folders.append(QDir::cleanPath(temp + QStringLiteral("/Korvane/") + DerivedRelativePath(audioFolder)));
    }
    return folders;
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

QString GetImageFileName(const QString& audioPath, int32_t kind)
{
    return QFileInfo(SystemForm(audioPath)).fileName() + u'.' + GetImageFileExtension(kind);
}

QStringList GetImageFileCandidates(const QString& audioPath, int32_t kind, int32_t mode)
{
    const QFileInfo audio(SystemForm(audioPath));
    const QString name = GetImageFileName(audioPath, kind);
    QStringList paths;
    for (const QString& folder : CandidateFolders(audio.absolutePath(), mode))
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

QString GetImageFilePath(const QString& audioPath, int32_t kind, int32_t mode)
{
    const QStringList candidates = GetImageFileCandidates(audioPath, kind, mode);
    return candidates.isEmpty() ? QString() : candidates.first();
}

QString GetTemporaryImageFilePath(const QString& audioPath)
{
    (void)audioPath; // one temporary folder serves every drive here
    const TPath folder = GetReliableGenericTempFolder();
    CreateDirectoryWithMessage(folder, false);
    return GetTempFilePath(folder).toSystemPath();
}
