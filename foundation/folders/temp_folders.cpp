#include "foundation/folders/temp_folders.h"

#include "foundation/containers/object_id.h"
#include "foundation/settings/auto_setting.h"
#include "foundation/settings/settings_folder.h"
#include "foundation/logging/log_categories.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/paths/path_rules.h"
#include "foundation/folders/standard_location.h"
#include "foundation/paths/system_path_linux.h"

#include <QtCore/QHash>
#include <QtCore/QStandardPaths>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

struct TWritableFolderCache
{
    std::mutex mutex;
    // Keyed by the exact text: folders whose names differ in case are
    // different folders here.
    QHash<QString, bool> answers;
};

TWritableFolderCache& WritableFolderCache()
{
    static TWritableFolderCache cache;
    return cache;
}

// A file made with exclusive creation and removed at once.
bool CanCreateFileIn(const TPath& folder)
{
    const QByteArray bytes = SystemPathBytes(GetTempFilePath(folder));
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(bytes.constData());
    return true;
}

void WarnTempFoldersOnce(std::atomic_flag& warned, const char* function, int line)
{
    if (!warned.test_and_set())
        qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText(function, line);
}

struct TReliableFolder
{
    std::mutex mutex;
    TPath folder;
    std::atomic_flag warned = ATOMIC_FLAG_INIT;
};

// Qt's own cache location (organisation and application name) would be a
// second cache beside the program's: the program's cache folder takes its
// place in both orders.
TPath ReliableCandidate(QStandardPaths::StandardLocation location)
{
    if (location == QStandardPaths::CacheLocation)
        return ProgramCacheFolder();
    return TPath(QStandardPaths::writableLocation(location));
}

template <size_t N>
TPath FindReliableFolder(TReliableFolder& reliable, const QStandardPaths::StandardLocation (&order)[N],
                         const char* function, int line)
{
    const std::lock_guard lock(reliable.mutex);
    if (!reliable.folder.isEmpty())
        return reliable.folder;
    for (const QStandardPaths::StandardLocation location : order) {
        const TPath folder = ReliableCandidate(location);
        if (!folder.isEmpty() && EnsureWritableFolder(folder)) {
            reliable.folder = folder;
            return folder;
        }
    }
    WarnTempFoldersOnce(reliable.warned, function, line);
    return {};
}

} // namespace

bool IsFolderWritable(const TPath& folder)
{
    if (folder.isEmpty())
        return false;
    TWritableFolderCache& cache = WritableFolderCache();
    const std::lock_guard lock(cache.mutex);
    if (const auto found = cache.answers.constFind(folder.text()); found != cache.answers.cend())
        return *found;
    if (!IsDirectory(folder))
        return false;
    const bool writable = CanCreateFileIn(folder);
    cache.answers.insert(folder.text(), writable);
    return writable;
}

bool EnsureWritableFolder(const TPath& folder)
{
    return CreateDirectoryWithMessage(folder, false) && IsFolderWritable(folder);
}

TPath GetReliableGenericTempFolder()
{
    static TReliableFolder reliable;
    static constexpr QStandardPaths::StandardLocation order[] = {
        QStandardPaths::TempLocation,         QStandardPaths::CacheLocation,
        QStandardPaths::GenericCacheLocation, QStandardPaths::AppLocalDataLocation,
        QStandardPaths::GenericDataLocation,  QStandardPaths::AppConfigLocation,
        QStandardPaths::DownloadLocation,
    };
    return FindReliableFolder(reliable, order, "GetReliableGenericTempFolder", 1216);
}

TPath GetReliableGenericCacheFolder()
{
    static TReliableFolder reliable;
    static constexpr QStandardPaths::StandardLocation order[] = {
        QStandardPaths::CacheLocation,        QStandardPaths::GenericCacheLocation,
        QStandardPaths::TempLocation,         QStandardPaths::AppLocalDataLocation,
        QStandardPaths::GenericDataLocation,  QStandardPaths::AppConfigLocation,
        QStandardPaths::DownloadLocation,
    };
    return FindReliableFolder(reliable, order, "GetReliableGenericCacheFolder", 1252);
}

// Finds both reliable folders once at start-up, before other threads ask for
// them. Stores nothing.
class TAutoSetting_SpecialFolders final : public TAutoSetting
{
public:
    TAutoSetting_SpecialFolders()
        : TAutoSetting(100, "SpecialFolders", 4)
    {
    }

    void loadHook(TArchiveDeserializer*) override
    {
        GetReliableGenericTempFolder();
        GetReliableGenericCacheFolder();
    }
};

namespace {

TAutoSetting_SpecialFolders specialFoldersGroup;

} // namespace

TPath GetTempFilePath(const TPath& folder, const QString& baseName, TAnyStringView suffix)
{
    TPath base = folder;
    if (!base.isEmpty() && !CreateDirectoryWithMessage(base, false)) {
        static std::atomic_flag warned = ATOMIC_FLAG_INIT;
        WarnTempFoldersOnce(warned, "GetTempFilePath", 295);
        base.clear();
    }
    if (base.isEmpty())
        base = SpecialLocationPath(ESpecialLocation::ApplicationTempFolder);
    base.trimTrailingSeparators();

    QString name = baseName;
    if (!name.isEmpty())
        MakeValidFileName(name, false, true, true, FileNameReplacementChar(), true);
    else
        name = ObjectIdHexString();
    const QString ending = u'.' + (suffix.isEmpty() ? QStringLiteral("$$$") : suffix.toString());

    for (int i = 0;; ++i) {
        QString candidate = base.text() + u'\\' + name;
        if (i > 0)
            candidate += u'_' + QString::number(i);
        TPath path(candidate + ending);
        if (!NameTaken(path))
            return path;
    }
}
