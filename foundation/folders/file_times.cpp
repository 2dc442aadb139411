#include "foundation/folders/file_times.h"

#include "foundation/numbers/time_conversion.h"
#include "foundation/paths/system_path_linux.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>

#include <fcntl.h>

namespace {

timespec ToTimespec(const QDateTime* time)
{
    if (!time || !time->isValid())
        return {0, UTIME_OMIT};
    const qint64 milliseconds = time->toMSecsSinceEpoch();
    qint64 seconds = milliseconds / 1000;
    qint64 rest = milliseconds % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    return {time_t(seconds), long(rest * 1000000)};
}

} // namespace

bool GetFileTimes(const TPath& path, QDateTime* created, QDateTime* lastRead, QDateTime* lastModified)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path.toSystemPath());
    if (!info.exists())
        return false;
    if (created) {
        const QDateTime birth = info.birthTime();
        if (birth.isValid())
            *created = birth;
    }
    if (lastRead)
        *lastRead = info.lastRead();
    if (lastModified)
        *lastModified = info.lastModified();
    return true;
}

bool SetFileTimes(const TPath& path, const QDateTime* created, const QDateTime* lastRead,
                  const QDateTime* lastModified)
{
    Q_UNUSED(created); // no system call sets it here
    if (path.isEmpty())
        return false;
    const QByteArray bytes = SystemPathBytes(path);
    struct stat status;
    if (::stat(bytes.constData(), &status) != 0)
        return false;
    const timespec times[2] = {ToTimespec(lastRead), ToTimespec(lastModified)};
    return ::utimensat(AT_FDCWD, bytes.constData(), times, 0) == 0;
}

QDateTime LastModified(const TPath& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path.toSystemPath());
    return info.exists() ? info.lastModified() : QDateTime();
}

bool LastModifiedFileTime(const TPath& path, int64_t* ticks)
{
    const QDateTime modified = LastModified(path);
    if (!modified.isValid())
        return false;
    if (ticks)
        *ticks = DateTimeToFileTime(modified);
    return true;
}

QDateTime SetModifiedNow(const TPath& path)
{
    const QDateTime now = QDateTime::currentDateTime();
    return SetFileTimes(path, nullptr, nullptr, &now) ? now : QDateTime();
}

void TouchFile(const TPath& path)
{
    const QDateTime now = QDateTime::currentDateTime();
    SetFileTimes(path, nullptr, &now, &now);
}
