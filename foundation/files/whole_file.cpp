#include "foundation/files/whole_file.h"

#include "foundation/system/exception.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/system/system_error.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <cerrno>

namespace {

[[noreturn]] void RaiseCreateFailure(const TPath& path, int64_t code)
{
    ReportDiskFull(code, path);
    RaiseException(TErrorPolicy{},
                   QCoreApplication::translate("QFile", "%1\nAn error occurred. This file could not be created.")
                       .arg(path.toSystemPath()),
                   code);
    throw TException(); // the throwing policy never returns
}

[[noreturn]] void RaiseWriteFailure(const TPath& path, qint64 requested, qint64 written, int64_t code)
{
    ReportDiskFull(code, path);
    RaiseException(TErrorPolicy{},
                   QCoreApplication::translate("QFile",
                                               "The program was unable to write properly to this drive/partition. "
                                               "If this problem persists, please check the integrity of the disk, "
                                               "it might be damaged.")
                       + QStringLiteral("\n\n(%1) [%2/%3]").arg(path.toSystemPath()).arg(requested).arg(written),
                   code);
    throw TException();
}

// errno of the failed call, or "access denied" when the file layer did not leave one.
int64_t FailureCode()
{
    const int64_t code = LastSystemError();
    return code != 0 ? code : kErrorAccessDenied;
}

} // namespace

void WriteWholeFile(const TPath& path, const void* data, qint64 size, bool /*hidden*/, bool createFolder)
{
    if (createFolder)
        CreateDirectoryWithMessage(TPath::parentPath(path), true);

    QSaveFile file(path.toSystemPath());
    // Never fall back to writing the target in place.
    file.setDirectWriteFallback(false);
    errno = 0;
    // Unbuffered: a failed write reports at once, with its errno.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseCreateFailure(path, FailureCode());
    const qint64 written = size > 0 ? file.write(static_cast<const char*>(data), size) : 0;
    if (written != size) {
        const int64_t code = FailureCode();
        file.cancelWriting();
        RaiseWriteFailure(path, size, std::max<qint64>(written, 0), code);
    }
    errno = 0;
    // Flushes to the disk and renames over the target; the temporary file
    // goes when this fails.
    if (!file.commit())
        RaiseWriteFailure(path, size, size, FailureCode());
}
