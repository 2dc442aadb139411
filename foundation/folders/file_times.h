#pragma once

// The times of files and folders. Creation times are read where the file
// system records them and cannot be set here; the others are set with
// nanosecond precision from millisecond date-times.

#include <cstdint>

class QDateTime;
class TPath;

// True when the item exists; fills the times asked for. A creation time the
// file system does not record leaves its output as it was.
bool GetFileTimes(const TPath& path, QDateTime* created, QDateTime* lastRead, QDateTime* lastModified);
// Sets the times given (null leaves one unchanged; a creation time is
// ignored); false when the item does not exist or refuses.
bool SetFileTimes(const TPath& path, const QDateTime* created, const QDateTime* lastRead,
                  const QDateTime* lastModified);
// Invalid when the item does not exist.
QDateTime LastModified(const TPath& path);
// Whether the item exists; ticks receives the last change as a file time.
bool LastModifiedFileTime(const TPath& path, int64_t* ticks = nullptr);
// Sets the last change to now and returns that time; invalid when it failed.
QDateTime SetModifiedNow(const TPath& path);
// Sets last access and last change to now; a failure is ignored.
void TouchFile(const TPath& path);
