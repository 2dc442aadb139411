#include "foundation/system/system_error.h"

#include <cerrno>

int64_t SystemErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return kErrorSuccess;
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
        return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
        return kErrorAccessDenied;
    case EBADF:
        return kErrorInvalidHandle;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EXDEV:
        return kErrorNotSameDevice;
    case EROFS:
        return kErrorWriteProtect;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return kErrorNotReady;
    case ETXTBSY:
        return kErrorSharingViolation;
    case EDQUOT:
        return kErrorHandleDiskFull;
    case ENOSPC:
        return kErrorDiskFull;
    case EOPNOTSUPP:
    case ENOSYS:
        return kErrorNotSupported;
    case EEXIST:
        return kErrorAlreadyExists;
    case EINVAL:
        return kErrorInvalidParameter;
    case ENOTEMPTY:
        return kErrorDirNotEmpty;
    case EBUSY:
        return kErrorBusy;
    case EFBIG:
        return kErrorFileTooLarge;
    case ENAMETOOLONG:
        return kErrorFilenameTooLong;
    case EIO:
        return kErrorIoDevice;
    case ELOOP:
        return kErrorCantResolveFilename;
    default:
        return kErrorErrnoBit | int64_t(errnoValue);
    }
}

int64_t LastSystemError()
{
    return SystemErrorFromErrno(errno);
}

bool IsDiskFullError(int64_t code)
{
    return code == kErrorHandleDiskFull || code == kErrorDiskFull;
}
