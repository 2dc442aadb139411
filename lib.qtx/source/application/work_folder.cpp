#include "lib.qtx/source/application/work_folder.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/app_settings.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStorageInfo>

QString CacheFolderPath()
{
    return TAppSettings::cacheFolder();
}

int TempFolderCount()
{
    return int(AppFolderValues().tempFolders.size());
}

QString TempFolderPathAt(int index)
{
    if (index < 0 || index >= TempFolderCount())
        return {};
    return TAppSettings::tempFolderPath(index);
}

QString VolumeOfPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (TPath::hasDriveLetter(path) || TPath::isUncPath(path))
        return TPath::root(path, false);
    if (!TPath::startsWithSeparator(path))
        return {};
    // The file system of the nearest ancestor that exists.
    QString existing = TPath(path).toSystemPath();
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    return storage.isValid() ? TPath(storage.rootPath()).text() : TPath::root(path, false);
}

QString ChooseWorkFolderAmong(const TWorkFolderCandidates& candidates, const QString& filePath,
                              const QString* otherFilePath, bool preferCacheFolder)
{
    if (preferCacheFolder && !candidates.cacheFolder.isEmpty() && candidates.folderExists(candidates.cacheFolder))
        return candidates.cacheFolder;
    const QString volume = candidates.volumeOf(filePath);
    const QString otherVolume = otherFilePath ? candidates.volumeOf(*otherFilePath) : QString();
    QString fallback;
    for (const QString& folder : candidates.tempFolders) {
        if (folder.isEmpty() || !candidates.folderExists(folder))
            continue;
        if (volume.isEmpty())
            return folder;
        const QString folderVolume = candidates.volumeOf(folder);
        const bool sameAsFile = folderVolume.compare(volume, Qt::CaseInsensitive) == 0;
        const bool sameAsOther =
            !otherVolume.isEmpty() && folderVolume.compare(otherVolume, Qt::CaseInsensitive) == 0;
        if (sameAsFile || sameAsOther) {
            if (fallback.isEmpty())
                fallback = folder;
            continue;
        }
        return folder;
    }
    return fallback.isEmpty() ? candidates.systemTempFolder : fallback;
}

QString ChooseWorkFolder(const QString& filePath, const QString* otherFilePath, bool preferCacheFolder)
{
    TWorkFolderCandidates candidates;
    candidates.cacheFolder = CacheFolderPath();
    for (int i = 0; i < TempFolderCount(); ++i)
        candidates.tempFolders.append(TempFolderPathAt(i));
    candidates.systemTempFolder = TPath(QDir::tempPath()).text();
    candidates.folderExists = [](const QString& folder) { return PathExists(TPath(folder), kPathFolder); };
    candidates.volumeOf = &VolumeOfPath;
    return ChooseWorkFolderAmong(candidates, filePath, otherFilePath, preferCacheFolder);
}
