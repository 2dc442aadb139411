// The registry of the files the program's file objects hold open, and the
// file events of the application.

#include "lib.qtx/source/application/application.h"

#include "foundation/folders/file_operations.h"
#include "foundation/folders/temp_folders.h"
#include "foundation/paths/path.h"

#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace {

// Bits 0x2, 0x4 and 0x8 of the first byte.
bool HasWritingMode(const TPackedFileOpenFlags& flags)
{
    return (flags[0] & 0x0E) != 0;
}

quint32 FlagsWord(const TPackedFileOpenFlags& flags)
{
    return quint32(flags[0]) | quint32(flags[1]) << 8 | quint32(flags[2]) << 16;
}

QString RegistryForm(const QString& path)
{
    return TPath(path).text();
}

void Decrement(QMap<QString, int>& map, const QString& key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return;
    if (--it.value() <= 0)
        map.erase(it);
}

} // namespace

void TApplication::notifyFileOpened(const QString& path, const TPackedFileOpenFlags& flags)
{
    const QString key = RegistryForm(path);
    {
        const QMutexLocker lock(&fileMutex);
        ++openFiles[key];
        if (HasWritingMode(flags))
            ++openFilesForWriting[key];
    }
    emit signalOpenedFile(key, FlagsWord(flags));
}

void TApplication::notifyFileClosed(const QString& path, const TPackedFileOpenFlags& flags)
{
    const QString key = RegistryForm(path);
    {
        const QMutexLocker lock(&fileMutex);
        Decrement(openFiles, key);
        if (HasWritingMode(flags))
            Decrement(openFilesForWriting, key);
    }
    emit signalClosedFile(key, FlagsWord(flags));
}

void TApplication::notifyFileRenamed(const QString& path)
{
    emit signalRenamedFile(RegistryForm(path));
}

void TApplication::notifyFileSaved(const QString& path)
{
    emit signalSavedFile(RegistryForm(path));
}

void TApplication::notifyFilesSaved(const QStringList& paths)
{
    for (const QString& path : paths)
        notifyFileSaved(path);
}

bool TApplication::isFileOpenForWriting(const QString& path) const
{
    const QMutexLocker lock(&fileMutex);
    return openFilesForWriting.contains(RegistryForm(path));
}

int TApplication::openFileCount(const QString& path) const
{
    const QMutexLocker lock(&fileMutex);
    return openFiles.value(RegistryForm(path), 0);
}

QStringList TApplication::openFilePaths() const
{
    const QMutexLocker lock(&fileMutex);
    return openFiles.keys();
}

void TApplication::copyOpenFilePathsToClipboard() const
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(openFilePaths().join(u'\n'));
}

void TApplication::addPendingPath(const QString& folder)
{
    pendingPaths.append(RegistryForm(folder));
}

void TApplication::_RefreshPendindPaths()
{
    if (quitting)
        return;
    QString previous;
    for (const QString& folder : std::as_const(pendingPaths)) {
        if (folder == previous)
            continue;
        previous = folder;
        if (!PathExists(TPath(folder), kPathFolder))
            continue;
        try {
            // A file made and removed at once: the folder's watchers and
            // views see a change.
            const TPath probe = GetTempFilePath(TPath(folder));
            QFile file(probe.toSystemPath());
            if (file.open(QIODevice::WriteOnly)) {
                file.close();
                file.remove();
            }
        } catch (...) {
        }
    }
}
