#pragma once

// Creating, copying, moving and deleting files and folders, and the queries
// around them. A set raise flag turns a failure into a TException with a
// translated message, the path as the user sees it and the system error code
// (system_error.h); without it the result tells, and errno stays as the
// failing call left it (LastSystemError()).
//
// On this platform:
// - Names that differ only in letter case are different items: nothing is
//   skipped or counted as done because two paths differ only in case.
// - An item is read-only when it has no write permission bit or the user may
//   not write it. As on the system the stored files come from, deleting a
//   read-only file or copying over one needs force.
// - The partition of a full disk is the mount point of the path's file system.

#include "foundation/paths/path.h"

#include <QtCore/QString>

#include <cstdint>
#include <utility>

enum EPathKind : int {
    kPathFile = 0,
    kPathFolder = 1,
    kPathFileOrFolder = 3,
};

// kind 0 file, 1 folder, 3 either, any other value file (or bundle). False
// for an empty path. Symbolic links count as what they point to.
bool PathExists(const TPath& path, int kind);
bool IsDirectory(const TPath& path);
bool IsReadOnly(const TPath& path);
// Read-only clears every write bit; writable gives the owner write permission
// back. True when the item exists and has the state asked for.
bool SetReadOnly(const TPath& path, bool readOnly);

// True when no file is at the path (a folder is not deleted) or it was
// deleted; force 1 also deletes a read-only file. A symbolic link is removed
// itself. Sends kFileDeleted.
bool DeleteFileWithMessage(const TPath& path, bool raise, int force);
// Copies the bytes and permission bits through a temporary file beside the
// target, so a failed copy leaves an existing target as it was. keepTimes
// also carries the last read and last modified times over; force 1 copies
// over a read-only target and makes it read-only again. True when copied or
// when both paths name the same file. The target's folder is created.
bool CopyFileWithMessage(const TPath& source, const TPath& target, bool keepTimes, int force, bool raise);
// True when the folder exists or was created with every missing parent.
// Folder creation is serialised process-wide.
bool CreateDirectoryWithMessage(const TPath& folder, bool raise);
// Never replaces an existing target. sameVolumeRequired refuses a move to
// another root or file system; otherwise a file is copied and its source
// deleted when the file systems differ. True when the item now has the
// target path, or when both texts are equal. Sends kFileRenamed.
bool RenameWithMessage(const TPath& source, const TPath& target, bool sameVolumeRequired, bool raise);
// The size in bytes, or -1 when nothing exists at the path.
int64_t GetFileSizeWithMessage(const TPath& path, bool raise);

// Bytes available to the user on the file system that holds the path (or
// would hold it), 0 on failure; ok tells whether the system answered.
int64_t FreeDiskSpace(const TPath& path, bool* ok = nullptr);
// The nearest existing item on the path (the path itself when it exists) and
// the rest of the path after it, separator included (C:\exists and \new\sub);
// an empty ancestor and the whole path when nothing on it exists.
std::pair<TPath, QString> FindExistingAncestor(const TPath& path);
// Whether the root of the path is a folder the system knows; a path without
// a root lies in the current folder, which always exists.
bool RootExists(const TPath& path);
// Codes 39 and 112 raise "There is not enough disk space on partition "%1"."
// with code 0; any other code does nothing.
void ReportDiskFull(int64_t code, const TPath& path);
