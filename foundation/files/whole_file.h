#pragma once

// Writing the whole content of a file at once (archives, presets, caches).

#include <QtCore/QtGlobal>

class TPath;

// Writes the bytes to a temporary file in the target's folder, flushes them
// to the disk and renames the temporary file over the target, so that a
// crash or a full disk never leaves a half-written file; an existing
// target keeps its permissions. createFolder first creates the folder with
// its missing parents. hidden asks for the Windows hidden attribute, which
// has no counterpart here (a hidden name would be another file). Failures
// raise TException: the disk-space message for a full disk, else the file's
// creation or write message with the system error code.
void WriteWholeFile(const TPath& path, const void* data, qint64 size, bool hidden, bool createFolder);
