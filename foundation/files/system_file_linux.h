#pragma once

// The system side of the disk file on this platform: open(2), pread(2),
// pwrite(2), ftruncate(2) and mmap(2) behind the create-file parameters and
// error codes the file layer knows (system_error.h).
//
// Share modes: the other platform's files refuse an opening that conflicts
// with the access or share mode of a handle already open on the same file
// (a sharing violation, code 32). Here every handle marks its access and
// what it denies with open-file-description locks on four bytes far beyond
// any real file length, and an opening that meets a conflicting mark gives
// up with code 32. These locks belong to the open file description, so two
// handles of one process conflict just as handles of two processes do, and
// they go away with the handle. A file system without such locks opens
// without the check.

#include "foundation/files/file_open_mode.h"

#include <cstdint>

class TPath;

// An open descriptor, or -1 with error set to the system code. A folder is
// refused (access denied). Create replaces the file's contents only after
// the share check passed, so a refused opening never damages the file.
int OpenSystemFile(const TPath& path, const TCreateFileParameters& parameters, int64_t& error);
void CloseSystemFile(int fd);

// Reads up to size bytes at offset; fewer only at the end of the file.
// -1 with error set on failure.
int64_t ReadSystemFile(int fd, void* data, int64_t size, int64_t offset, int64_t& error);
// Writes size bytes at offset; returns the bytes written, fewer than size
// (with error set) when the system refused the rest.
int64_t WriteSystemFile(int fd, const void* data, int64_t size, int64_t offset, int64_t& error);
// -1 with error set on failure.
int64_t SystemFileSize(int fd, int64_t& error);
// Shrinks, or grows with the new bytes reserved on the disk, so that a full
// disk is reported now rather than at a later write into the gap.
bool SetSystemFileSize(int fd, int64_t size, int64_t& error);

// Times as nanoseconds since 1970; a creation time the file system does not
// record is -1.
struct TSystemFileTimes
{
    int64_t created = -1;
    int64_t lastAccess = 0;
    int64_t lastWrite = 0;
};
bool GetSystemFileTimes(int fd, TSystemFileTimes& times, int64_t& error);
// Null leaves a time as it is; a creation time cannot be set here and is ignored.
bool SetSystemFileTimes(int fd, const int64_t* lastAccess, const int64_t* lastWrite, int64_t& error);

// Maps length bytes from the start of the file, writable or read-only
// (shared with the file). Null with error set on failure.
void* MapSystemFile(int fd, uint64_t length, bool writable, int64_t& error);
void UnmapSystemFile(void* base, uint64_t length);
