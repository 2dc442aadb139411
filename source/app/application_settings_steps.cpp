// The settings steps of the program's application object: synchronisation
// with a master folder, the import of an older version's settings and the
// one-time markers of the start-up file.

#include "source/app/korvane_application.h"

#include "foundation/folders/temp_folders.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/paths/path.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/application/app_settings.h"
#include "lib.qtx/source/application/message_box.h"
#include "source/app/app_services.h"
#include "source/app/older_settings.h"
#include "source/app/startup_markers.h"

#include <QtCore/QSettings>

namespace {

QSettings* StartupOf(const TAppSettings* settings)
{
    return settings ? settings->activeStartup : nullptr;
}

} // namespace

void TKorvaneApplication::SyncSettings()
{
    const TScopedLogMarker marker(LogStartup(), "TKorvaneApplication::SyncSettings");
    QSettings* startup = StartupOf(appSettings());
    if (!startup)
        return;
    SyncSettingsAtStartup(*startup, appSettings()->path(TAppSettings::Current), m_syncOptions, IsRegularRun());
}

void TKorvaneApplication::WriteSyncSettings(const TSettingsSyncOptions& options, bool force)
{
    if (QSettings* startup = StartupOf(appSettings()))
        WriteSyncOptionsIfDue(*startup, m_syncOptions, options, force, IsRegularRun());
}

void TKorvaneApplication::UpdateMasterFolder(const TSettingsSyncOptions& options)
{
    if (options.masterFolder.isEmpty() || !EnsureWritableFolder(TPath(options.masterFolder))) {
        ShowCriticalMessage(tr("The master folder is not valid."));
        return;
    }
    if (!AskOkCancel(tr("This operation will replace the master settings with the settings that were found when "
                        "$APP_NAME$ was launched.\n\nDo you want to proceed?")))
        return;
    if (!SyncMasterFromLocal(appSettings()->path(TAppSettings::Current), options))
        ShowSyncError();
}

void TKorvaneApplication::ShowSyncError()
{
    ShowWarningMessage(tr("An error has occurred while synchronizing the settings."));
}

void TKorvaneApplication::setupFactoryDocTemplates()
{
    const TScopedLogMarker marker(LogStartup(), "TKorvaneApplication::setupFactoryDocTemplates()");
    if (QSettings* startup = StartupOf(appSettings()))
        SetupFactoryDocTemplates(*startup);
}

void TKorvaneApplication::importOldSettings(const QString& oldSettingsFolder, const QString& newSettingsFolder)
{
    const auto& presetFolder = AppServices().pluginPresetFolder;
    ImportOldSettingsFolder(oldSettingsFolder, newSettingsFolder,
                            presetFolder ? presetFolder(QString(), kMakerCompanyName) : QString());
}
