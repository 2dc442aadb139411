#include "lib.qtx/source/documents/file_in_use.h"

#include "foundation/files/file.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/application.h"

#include <QtCore/QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A shared lock over the whole file through the probe's own open file
// description: refused while anyone else holds a write lock on any byte.
bool FileInUseWriteLocked(int fd)
{
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end, however far the file grows
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return false;
    return errno == EAGAIN || errno == EACCES;
}

} // namespace

bool IsFileInUse(const QString& path)
{
    const TPath target(path);
    if (!PathExists(target, kPathFile))
        return false;
    if (const TApplication* application = TheApplication(); application && application->isFileOpenForWriting(path))
        return true;
    // Reading with others allowed to read: the share check refuses only
    // when another handle writes or denies access. The probe's lock goes
    // with its handle.
    TFile probe;
    if (!probe.open(path, TFileOpenMode(EOpenFlag::Read | EOpenFlag::ShareRead | EOpenFlag::NoThrow | EOpenFlag::Quiet)))
        return true;
    return FileInUseWriteLocked(probe.systemHandle());
}

bool MayWriteFile(const QString& path)
{
    // With the effective ids, as an opening would be judged.
    return ::faccessat(AT_FDCWD, QFile::encodeName(TPath(path).toSystemPath()).constData(), W_OK, AT_EACCESS) == 0;
}
