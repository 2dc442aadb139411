#pragma once

// The folder for large intermediate files (rendering, saving, decoding):
// preferably a temporary folder on another volume than the files being
// read or written, so that the disk holding the source does not also take
// the intermediate data. Any thread once the settings are read.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// The application's cache folder.
QString CacheFolderPath();
int TempFolderCount();
// Empty outside 0 .. TempFolderCount() - 1.
QString TempFolderPathAt(int index);

// The volume that holds a path: the drive of a path with a drive letter,
// the share root of a network path, else the mount point of the file
// system of an absolute path (of its nearest existing ancestor). Empty for
// a relative path.
QString VolumeOfPath(const QString& path);

// otherFilePath may be null.
QString ChooseWorkFolder(const QString& filePath, const QString* otherFilePath, bool preferCacheFolder);

// The choice itself, over the folders and queries it is given.
struct TWorkFolderCandidates
{
    QString cacheFolder;
    QStringList tempFolders;
    QString systemTempFolder;
    std::function<bool(const QString& folder)> folderExists;
    std::function<QString(const QString& path)> volumeOf;
};
QString ChooseWorkFolderAmong(const TWorkFolderCandidates& candidates, const QString& filePath,
                              const QString* otherFilePath, bool preferCacheFolder);
