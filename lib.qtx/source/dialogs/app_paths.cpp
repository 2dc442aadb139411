#include "lib.qtx/source/dialogs/app_paths.h"

#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/application.h"

TPath GetAppFolder(int kind)
{
    switch (kind) {
    case TAppSettings::UserSpecific:
    case TAppSettings::AllUsers:
    case TAppSettings::CustomFolder:
    case TAppSettings::Current:
    case TAppSettings::ProgramFolder:
    case TAppSettings::FactoryPresetsFolder:
    case TAppSettings::UserFolderBeforeTesting:
        break;
    default:
        return {};
    }
    const TApplication* application = TheApplication();
    const TAppSettings* settings = application ? application->appSettings() : nullptr;
    if (!settings)
        return {};
    return TPath(settings->path(kind));
}

TPath GetAppPath(const QString& relativePath, int kind)
{
    const TPath folder = GetAppFolder(kind);
    // Without a folder the relative path would name a file in the current
    // folder, which no caller means.
    if (folder.isEmpty())
        return {};
    TPath relative(relativePath);
    relative.normalize();
    return TPath(folder.text(), relative.text());
}

TPath GetAppPath(const char* latin1RelativePath, int kind)
{
    return GetAppPath(QString::fromLatin1(latin1RelativePath), kind);
}

TPath GetSettingsPath(const char* latin1RelativePath)
{
    return GetAppPath(latin1RelativePath, TAppSettings::Current);
}

TPath GetAppFolder1002()
{
    return GetAppFolder(TAppSettings::ProgramFolder);
}
