#include "foundation/settings/settings_folder.h"

#include "foundation/paths/path.h"

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <mutex>

namespace {

std::mutex gFolderMutex;
TPath gCurrentFolder;
TPath gCacheFolder;

QString FromHome(const char* relative)
{
    return QDir::homePath() + u'/' + QLatin1String(relative);
}

} // namespace

QString XdgBaseFolder(EXdgBase base)
{
    if (base == EXdgBase::ConfigDirs) {
        const QStringList entries = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
        for (const QString& entry : entries)
            if (QDir::isAbsolutePath(entry))
                return entry;
        return QStringLiteral("/etc/xdg");
    }
    const char* variable = "XDG_CONFIG_HOME";
    const char* fallback = ".config";
    if (base == EXdgBase::CacheHome) {
        variable = "XDG_CACHE_HOME";
        fallback = ".cache";
    } else if (base == EXdgBase::StateHome) {
        variable = "XDG_STATE_HOME";
        fallback = ".local/state";
    }
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return FromHome(fallback);
}

QString SettingsFolderName()
{
    return QStringLiteral("Korvane Zentho");
}

TPath SettingsFolder()
{
    {
        const std::lock_guard lock(gFolderMutex);
        if (!gCurrentFolder.isEmpty())
            return gCurrentFolder;
    }
    return TPath(XdgBaseFolder(EXdgBase::ConfigHome), SettingsFolderName());
}

void SetSettingsFolder(const TPath& folder)
{
    const std::lock_guard lock(gFolderMutex);
    gCurrentFolder = folder;
}

TPath ProgramCacheFolder()
{
    {
        const std::lock_guard lock(gFolderMutex);
        if (!gCacheFolder.isEmpty())
            return gCacheFolder;
    }
    return TPath(XdgBaseFolder(EXdgBase::CacheHome), SettingsFolderName(), QStringLiteral("Cache"));
}

void SetCacheFolder(const TPath& folder)
{
    const std::lock_guard lock(gFolderMutex);
    gCacheFolder = folder;
}
