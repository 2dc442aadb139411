#include "source/app/settings_sync.h"

#include "foundation/folders/directory_scanner.h"
#include "foundation/folders/file_operations.h"
#include "foundation/folders/file_times.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

namespace {

const QString kMasterFolderKey = QStringLiteral("MasterFolder");
const QString kPresetSyncKey = QStringLiteral("PresetSync");
const QString kPrefSyncKey = QStringLiteral("PrefSync");
const QString kSyncAlwaysKey = QStringLiteral("SyncAlways");
const QString kSyncOnceKey = QStringLiteral("SyncOnce");
const QString kFoldersToIgnoreKey = QStringLiteral("FoldersToIgnore");
const QString kPresets = QStringLiteral("Presets");
const QString kPreferences = QStringLiteral("Preferences");

QString WithBackslashes(QString path)
{
    return path.replace(u'/', u'\\');
}

// The folder as the system resolves it, for the same-folder test.
QString ResolvedFolder(const QString& folder)
{
    const QString system = TPath(folder).toSystemPath();
    const QString canonical = QFileInfo(system).canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? QDir(system).absolutePath() : canonical);
}

bool SameOrInside(const QString& a, const QString& b)
{
    const QString inner = a.endsWith(u'/') ? a : a + u'/';
    return a.compare(b, Qt::CaseInsensitive) == 0 || b.startsWith(inner, Qt::CaseInsensitive);
}

// Relative paths with "/" separators, as the ignore test reads them.
QString RelativePath(const QString& root, const QString& file)
{
    return QDir(TPath(root).toSystemPath()).relativeFilePath(TPath(file).toSystemPath());
}

bool Ignored(const QString& relative, const QStringList& foldersToIgnore)
{
    if (foldersToIgnore.isEmpty())
        return false;
    const qsizetype slash = relative.lastIndexOf(u'/');
    if (slash <= 0)
        return false; // a file directly in the folder is never skipped
    const QString folder = relative.left(slash);
    for (const QString& entry : foldersToIgnore) {
        if (!entry.isEmpty() && folder.contains(entry, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A value that is no mode of the key is none: the folder is left alone.
int32_t ReadMode(QSettings& startup, const QString& key, int32_t highest)
{
    bool ok = false;
    const int mode = startup.value(key, 0).toInt(&ok);
    return ok && mode >= 0 && mode <= highest ? mode : 0;
}

// Only "true" and "1" switch a synchronisation on; a damaged value does not.
bool ReadFlag(QSettings& startup, const QString& key)
{
    const QVariant value = startup.value(key, false);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

QDateTime LastModified(const TPath& path, bool& ok)
{
    QDateTime modified;
    ok = GetFileTimes(path, nullptr, nullptr, &modified) && modified.isValid();
    return modified;
}

} // namespace

QString TSettingsSyncOptions::FoldersToIgnoreText() const
{
    return foldersToIgnore.join(u';');
}

void TSettingsSyncOptions::SetFoldersToIgnore(const QString& text)
{
    foldersToIgnore = text.split(u';', Qt::SkipEmptyParts);
}

bool TSettingsSyncOptions::sameAs(const TSettingsSyncOptions& other) const
{
    return presetSync == other.presetSync && prefSync == other.prefSync
           && WithBackslashes(masterFolder).compare(WithBackslashes(other.masterFolder), Qt::CaseInsensitive) == 0
           && foldersToIgnore == other.foldersToIgnore && syncOnce == other.syncOnce
           && syncAlways == other.syncAlways;
}

TSettingsSyncOptions ReadSyncOptions(QSettings& startup)
{
    TSettingsSyncOptions options;
    options.masterFolder = WithBackslashes(startup.value(kMasterFolderKey).toString());
    options.presetSync = ReadMode(startup, kPresetSyncKey, TSettingsSyncOptions::UpdateOldPresets);
    options.prefSync = ReadMode(startup, kPrefSyncKey, TSettingsSyncOptions::MirrorPreferences);
    options.syncAlways = ReadFlag(startup, kSyncAlwaysKey);
    options.syncOnce = ReadFlag(startup, kSyncOnceKey);
    options.SetFoldersToIgnore(startup.value(kFoldersToIgnoreKey).toString());
    return options;
}

void WriteSyncOptions(QSettings& startup, const TSettingsSyncOptions& options)
{
    startup.setValue(kMasterFolderKey, WithBackslashes(options.masterFolder));
    startup.setValue(kPresetSyncKey, options.presetSync);
    startup.setValue(kPrefSyncKey, options.prefSync);
    startup.setValue(kSyncAlwaysKey, options.syncAlways);
    startup.setValue(kSyncOnceKey, options.syncOnce);
    startup.setValue(kFoldersToIgnoreKey, options.FoldersToIgnoreText());
    startup.sync();
}

bool SyncFolder(const QString& source, const QString& destination, int mode, const QStringList& foldersToIgnore)
{
    if (mode == 0)
        return true;
    const QString from = WithBackslashes(source);
    const QString to = WithBackslashes(destination);
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        return false;
    // A folder inside the other would copy into itself or mirror itself away.
    const QString resolvedFrom = ResolvedFolder(from);
    const QString resolvedTo = ResolvedFolder(to);
    if (SameOrInside(resolvedFrom, resolvedTo) || SameOrInside(resolvedTo, resolvedFrom))
        return false;

    for (const QString& file : FindFiles(from, true, kEveryFile)) {
        const QString relative = RelativePath(from, file);
        if (relative.isEmpty() || relative.startsWith(QLatin1String("..")) || Ignored(relative, foldersToIgnore))
            continue;
        const TPath sourceFile(file);
        const TPath target(to, relative);
        if (PathExists(target, kPathFile)) {
            bool sourceOk = false;
            bool targetOk = false;
            const QDateTime sourceTime = LastModified(sourceFile, sourceOk);
            const QDateTime targetTime = LastModified(target, targetOk);
            if (!sourceOk || !targetOk || targetTime == sourceTime)
                continue;
            if (targetTime > sourceTime && mode != TSettingsSyncOptions::MirrorPresets)
                continue;
        }
        // A failed copy is not reported; the other files are still copied.
        CopyFileWithMessage(sourceFile, target, true, 1, false);
    }

    if (mode == TSettingsSyncOptions::MirrorPresets) {
        for (const QString& file : FindFiles(to, true, kEveryFile)) {
            const QString relative = RelativePath(to, file);
            if (relative.isEmpty() || relative.startsWith(QLatin1String("..")) || Ignored(relative, foldersToIgnore))
                continue;
            if (!PathExists(TPath(from, relative), kPathFile))
                DeleteFileWithMessage(TPath(file), false, 0);
        }
    }
    return true;
}

namespace {

// One of the two folders at start-up; false when it failed.
bool SyncFromMaster(const TSettingsSyncOptions& options, const QString& settingsFolder, const QString& name,
                    int mode, const QStringList& ignore)
{
    const TPath master(options.masterFolder, name);
    if (!PathExists(master, kPathFolder))
        return false;
    return SyncFolder(master.text(), TPath(settingsFolder, name).text(), mode, ignore);
}

} // namespace

void SyncSettingsAtStartup(QSettings& startup, const QString& settingsFolder, TSettingsSyncOptions& options,
                           bool regularRun)
{
    options = ReadSyncOptions(startup);
    if (!options.syncAlways && !options.syncOnce)
        return;
    options.errorPending = false;
    if (options.presetSync != 0
        && !SyncFromMaster(options, settingsFolder, kPresets, options.presetSync, options.foldersToIgnore))
        options.errorPending = true;
    if (options.prefSync != 0 && !SyncFromMaster(options, settingsFolder, kPreferences, options.prefSync, {}))
        options.errorPending = true;
    if (options.syncOnce) {
        options.syncOnce = false;
        TSettingsSyncOptions current = options;
        WriteSyncOptionsIfDue(startup, current, options, true, regularRun);
    }
}

bool WriteSyncOptionsIfDue(QSettings& startup, TSettingsSyncOptions& current, const TSettingsSyncOptions& given,
                           bool force, bool regularRun)
{
    if (!regularRun)
        return false;
    if (!force && given.sameAs(current))
        return false;
    const bool errorPending = current.errorPending; // the start-up's, not the dialog's
    current = given;
    current.errorPending = errorPending;
    WriteSyncOptions(startup, current);
    return true;
}

bool SyncMasterFromLocal(const QString& settingsFolder, const TSettingsSyncOptions& options)
{
    bool ok = true;
    if (options.presetSync != 0)
        ok = SyncFolder(TPath(settingsFolder, kPresets).text(), TPath(options.masterFolder, kPresets).text(),
                        options.presetSync, options.foldersToIgnore)
             && ok;
    if (options.prefSync != 0)
        ok = SyncFolder(TPath(settingsFolder, kPreferences).text(), TPath(options.masterFolder, kPreferences).text(),
                        options.prefSync, {})
             && ok;
    return ok;
}
