#pragma once

// System error codes of the file layer. Messages, callers and stored logs
// know the Windows error numbers (a full disk is 39 or 112), so the errno of a
// failed POSIX call is turned into that numbering right after the call.

#include <cstdint>

enum ESystemError : int64_t {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorNotSameDevice = 17,
    kErrorWriteProtect = 19,
    kErrorNotReady = 21,
    kErrorSharingViolation = 32,
    kErrorHandleDiskFull = 39,
    kErrorNotSupported = 50,
    kErrorInvalidParameter = 87,
    kErrorDiskFull = 112,
    kErrorDirNotEmpty = 145,
    kErrorBusy = 170,
    kErrorAlreadyExists = 183,
    kErrorFileTooLarge = 223,
    kErrorFilenameTooLong = 206,
    kErrorIoDevice = 1117,
    kErrorCantResolveFilename = 1921,
    // Any errno without a Windows counterpart: this bit plus the errno, so
    // the number stays readable and never collides with a Windows code.
    kErrorErrnoBit = 0x20000000,
};

// The code for an errno value; 0 stays 0.
int64_t SystemErrorFromErrno(int errnoValue);
// The code for the calling thread's current errno.
int64_t LastSystemError();
// 39 and 112: the codes that give the disk-space message.
bool IsDiskFullError(int64_t code);
