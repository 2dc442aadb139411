// The user checks of the single-instance channel: the credentials the
// kernel records for the other end of a local socket, and the ownership and
// mode of the runtime folder.

#include "lib.qtx/source/application/single_application.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

bool LocalPeerIsOwnUser(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return false;
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof(credentials))
        return false;
    return credentials.uid == geteuid();
}

QString SafeRuntimeFolder()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    struct stat status {};
    if (stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    return folder;
}
