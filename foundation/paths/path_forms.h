#pragma once

// Derived forms of paths: the long-path form, backup names, paths relative
// to a folder, and paths of the program's own locations.

#include <QtCore/QString>
#include <QtCore/QStringView>

class TPath;

// A path longer than 247 characters gets the long-path prefix "\\?\" (a UNC
// path "\\?\UNC\server\share..."); shorter paths and paths that already
// carry the prefix are returned unchanged. This is the form stored or handed
// to Windows peers; system calls here take TPath::toSystemPath(), which has
// no length limit of that kind.
TPath ToLongPath(const QString& path);

// Without a suffix or with "~": ".bak" is appended to the whole path
// (song.wav.bak); any other suffix replaces the path's suffix (song.bk).
TPath& BackupFileName(TPath& path, const char* latin1Suffix = nullptr);

// "lib64\" followed by the name: where 64-bit libraries are looked for.
TPath Lib64Path(const char16_t* name);

// Replaces path by MakeRelativePath(baseFolder, path).
TPath& MakeRelative(TPath& path, const QString& baseFolder);

// The path itself when it has a root, else the program folder joined with
// it: for the program's own files below its installation folder.
TPath AbsoluteFromProgramFolder(QStringView path);

// The special locations ProgramFile, CurrentFolder and ProgramFolder.
TPath ProgramFilePath();
TPath CurrentFolderPath();
TPath ProgramFolderPath();
// The system temporary folder, or the current folder when it is empty.
TPath TempFolderPath();
