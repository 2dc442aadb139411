#pragma once

// A tiny private file system for tests of a full disk: a tmpfs mounted in a
// mount namespace of the test process alone.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// Whether this process may make a private mount namespace; asked in a
// child, so that this process keeps its own.
inline bool PrivateMountsAvailable()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In a fresh test process only: mounts a tmpfs of the given size options
// ("size=64k") at folder, visible to this process alone.
inline bool MountSmallDisk(const QString& folder, const char* options)
{
    QDir().mkpath(folder);
    const QByteArray where = QFile::encodeName(folder);
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount("tmpfs", where.constData(), "tmpfs", 0, options) == 0;
}

// Fills the disk at folder with a file "filler" until no block fits.
inline bool FillSmallDisk(const QString& folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    return true;
}
