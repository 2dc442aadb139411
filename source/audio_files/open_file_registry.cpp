#include "source/audio_files/open_file_registry.h"

#include "source/audio_files/audio_file.h"
#include "foundation/files/file.h"
#include "foundation/paths/path.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sys/stat.h>

#include <mutex>
#include <vector>

namespace {

struct TOpenFileTable
{
    std::mutex mutex;
    std::vector<std::weak_ptr<TAudioFile>> entries; // registration order
    bool purge = false;
};

TOpenFileTable& OpenFileTable()
{
    static TOpenFileTable registry;
    return registry;
}

// A copy of the entries, so that strong references are made (and dropped,
// possibly destroying a file) after the mutex is released.
std::vector<std::weak_ptr<TAudioFile>> Snapshot()
{
    TOpenFileTable& registry = OpenFileTable();
    std::lock_guard lock(registry.mutex);
    return registry.entries;
}

struct TFileKey
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    QString cleaned;
};

TFileKey KeyOf(const QString& path)
{
    TFileKey key;
    const QString system = TPath(path).toSystemPath();
    struct stat info;
    if (::stat(QFile::encodeName(system).constData(), &info) == 0) {
        key.exists = true;
        key.device = info.st_dev;
        key.inode = info.st_ino;
    }
    key.cleaned = QDir::cleanPath(QDir::current().absoluteFilePath(system));
    return key;
}

bool SameFile(const TFileKey& a, const TFileKey& b)
{
    if (a.exists && b.exists)
        return a.device == b.device && a.inode == b.inode;
    return a.cleaned == b.cleaned;
}

} // namespace

bool IsSameFilePath(const QString& a, const QString& b)
{
    return SameFile(KeyOf(a), KeyOf(b));
}

void OpenFileRegistry::registerFile(TAudioFile& file)
{
    if (file.registered)
        return;
    // Throws std::bad_weak_ptr for a file that no shared_ptr owns.
    const std::shared_ptr<TAudioFile> owner(file.weak_from_this());
    TOpenFileTable& registry = OpenFileTable();
    {
        std::lock_guard lock(registry.mutex);
        registry.entries.push_back(owner);
    }
    file.registered = 1;
}

void OpenFileRegistry::markRegistryForPurge()
{
    TOpenFileTable& registry = OpenFileTable();
    std::lock_guard lock(registry.mutex);
    registry.purge = true;
}

void OpenFileRegistry::purgeRegistry()
{
    TOpenFileTable& registry = OpenFileTable();
    std::vector<std::weak_ptr<TAudioFile>> dead;
    {
        std::lock_guard lock(registry.mutex);
        if (!registry.purge)
            return;
        std::vector<std::weak_ptr<TAudioFile>> alive;
        alive.reserve(registry.entries.size());
        for (auto& entry : registry.entries)
            (entry.expired() ? dead : alive).push_back(std::move(entry));
        registry.entries.swap(alive);
        registry.purge = false;
    }
}

std::shared_ptr<TAudioFile> OpenFileRegistry::findOpenFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    const TFileKey wanted = KeyOf(path);
    for (const auto& entry : Snapshot()) {
        std::shared_ptr<TAudioFile> file = entry.lock();
        if (file && file->diskFile() && SameFile(KeyOf(file->diskFile()->path()), wanted))
            return file;
    }
    return {};
}

QList<std::shared_ptr<TAudioFile>> OpenFileRegistry::allOpenFiles()
{
    QList<std::shared_ptr<TAudioFile>> files;
    for (const auto& entry : Snapshot()) {
        if (std::shared_ptr<TAudioFile> file = entry.lock())
            files.append(std::move(file));
    }
    return files;
}

int OpenFileRegistry::entryCount()
{
    TOpenFileTable& registry = OpenFileTable();
    std::lock_guard lock(registry.mutex);
    return int(registry.entries.size());
}
