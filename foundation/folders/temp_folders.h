#pragma once

// Writable folders: the test whether files can be created in a folder, the
// reliable temporary and cache folders, and unused temporary file names.

#include "foundation/text/any_string_view.h"

#include <QtCore/QString>

class TPath;

// Whether a file can be created in the folder, found by creating and
// removing one. The answer is kept for the life of the process; a folder that
// does not exist gives false and is asked again next time. Any thread.
bool IsFolderWritable(const TPath& folder);
// Creates the folder (and its parents) when needed; then IsFolderWritable.
bool EnsureWritableFolder(const TPath& folder);

// The first writable one of the standard folders (XDG base directories;
// the program's own cache folder stands for the application's cache
// location), kept once found; empty, with one warning per process, when none
// is.
TPath GetReliableGenericTempFolder();
TPath GetReliableGenericCacheFolder();

// A path in folder that names nothing yet: baseName (made valid, or a new
// object id in hexadecimal when empty), then "_1", "_2" ... when taken, then
// "." and suffix ("$$$" when empty). Without a usable folder the
// application's temporary folder is used. Nothing is created.
TPath GetTempFilePath(const TPath& folder, const QString& baseName = {}, TAnyStringView suffix = {});
