#pragma once

// The recently used folders, most recent first: one list for the process,
// kept in "Cache/lru_folder_paths.dat" (an archive with the root
// "FolderRegistry") and bounded by "nRecentFolders" of the settings group
// "FileHistory". The document manager adds the folder of every file it
// opens; folder fields add the folders the user confirms.
//
// Folders are TPath texts without trailing separators. Two spellings that
// differ in letter case are two folders, as same-file decisions are here.
// Main thread only.

#include <QtCore/QString>
#include <QtCore/QStringList>

// The list itself, empty until the settings are loaded.
QStringList& recentFolders();

// Puts the folder (or, with isFolder false, the folder of an existing file)
// in front; nothing for a path that is no existing folder.
void AddRecentFolder(const QString& path, bool isFolder);

// Replaces the list with the file's folders; the list is left alone for a
// missing, foreign or damaged file.
void readFolderRegistry(QStringList& list, const QString& file);
// Writes the list over the old file in one step; whether it was written.
bool writeFolderRegistry(const QStringList& list, const QString& file);

// "lru_folder_paths.dat" in the program's cache folder.
QString RecentFoldersCachePath();
