#pragma once

// What the file operations hand to POSIX calls: the path with "/" separators
// in the file-name encoding of the system.

#include "foundation/paths/path.h"

#include <QtCore/QFile>

#include <sys/stat.h>

inline QByteArray SystemPathBytes(const TPath& path)
{
    return QFile::encodeName(path.toSystemPath());
}

// Whether any item has the name, a dangling symbolic link included.
inline bool NameTaken(const TPath& path)
{
    struct stat status;
    return !path.isEmpty() && ::lstat(SystemPathBytes(path).constData(), &status) == 0;
}
