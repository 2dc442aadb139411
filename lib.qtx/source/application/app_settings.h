#pragma once

// TAppSettings: where this run keeps its settings. It finds the start-up
// file "Startup.ini" (in the user's folder, the folder shared by all users
// or the program folder), decides the active setting scope and hands out the
// folders of that scope, the temporary folders and the cache folder.
//
// On this platform the user's folder is "$XDG_CONFIG_HOME/Korvane Zentho"
// and the shared one "<first of $XDG_CONFIG_DIRS>/Korvane Zentho" (the
// application name without its version: all versions share one folder).
// For a settings folder there, the subfolders "Cache" and "Log" go below the
// XDG cache and state folders under the same folder name; a custom or
// program settings folder keeps them inside itself. The application hands
// the active folder to SettingsFolder() of the foundation.
//
// Created by the application core and reached through it; main thread only,
// except tempFolder, which any thread may ask once the settings are read.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

class QSettings;
class TApplication;

// The values of the settings group "Application" that the folders below
// depend on. One record per process; the application core owns its meaning.
struct TAppFolderValues
{
    QStringList tempFolders; // the application keeps exactly one entry
    QString cachePath;
    int64_t cacheDays = 10;
    bool useCache = true;
    // Suffix of the "CachePath" key: the compact application key.
    QString cachePathKeySuffix;
    // Set only by the user's one running instance: the leftovers of an
    // earlier run are deleted when the group is read. Any other process
    // (a test run, an instance beside another) leaves files that a running
    // instance may still work with.
    bool emptyTempFolderAtStart = false;
};
TAppFolderValues& AppFolderValues();

// Set by the import of an older version's start-up file when it rewrote the
// user's "Startup.ini" in this run: the run still counts as a first start.
void SetStartupFileImportedThisRun(bool imported);
bool StartupFileImportedThisRun();

class TAppSettings : public QObject
{
    Q_OBJECT

public:
    enum ESettingScope : int {
        UserSpecific = 0,
        AllUsers = 1,
        CustomFolder = 1000,
        Current = 1001,
        ProgramFolder = 1002,
        FactoryPresetsFolder = 1003,     // only for path()
        UserFolderBeforeTesting = 1004,  // only for path()
    };

    explicit TAppSettings(QObject* parent = nullptr);
    // In a regular run the start-up files are written to disk first.
    ~TAppSettings() override;

    // Decides the locations. Either pointer may be null. A non-empty testing
    // id selects the user's folder plus "T" whatever the files say.
    void init(const QString& applicationName, bool* firstStart, int defaultScope, QString* testingId,
              const QString& startupFileName);

    // The folder of a scope or kind (backslash separators); empty for an
    // unknown kind.
    QString path(int kind) const;
    // The user-scope (0) or system-scope (1) folder for any application
    // name; usable before a TAppSettings exists.
    static QString scopeFolderFor(int scope, const QString& applicationName);
    // A subfolder of the active settings ("Preferences", "Presets", "Cache",
    // "Log"), placed as the header says. Nothing is created.
    QString subFolder(const QString& name) const;

    QString presetsFolder() const;
    // The user's preset file when it exists, else the factory one when that
    // exists (fromFactory then true), else the user's path.
    QString findPresetFile(const QString& relativeName, bool* fromFactory) const;

    int requestedLocation(QString& folder) const;
    // Written into the start-up files; takes effect at the next start.
    void setScope(int scope, const QString& folder);
    void warnIfLocationRefused();
    // The text warnIfLocationRefused shows; empty when no scope was refused.
    QString refusedLocationText() const;

    // The first-start offer to import an older installation's settings:
    // Current when imported, -1 otherwise.
    int possiblyImportOldSettings(TApplication* application, const QStringList& oldApplicationNames);

    // Temporary and cache folders (values of AppFolderValues()).
    static QString tempFolder();
    static QString tempFolderPath(int index);
    static QString tempFolderAt(int index);
    static void setTempFolder(int index, const QString& folder);
    static QString cacheFolder();
    static void setCachePath(const QString& folder);
    // The one place for everything the program caches: the "Cache" folder
    // of the running application's settings (ProgramCacheFolder).
    static QString defaultCachePath();
    // Deletes cache files older than "CacheDays" (except "*.vs"); only the
    // first call in a process does anything.
    static void purgeCache();

    // The start-up file of the active scope.
    QSettings* activeStartupFile() const { return activeStartup; }

    // Where "Settings", "Factory Presets" and a relative start-up file name
    // are found; the program's folder unless changed before init.
    QString programFolder;

    QSettings* allUsersStartup = nullptr;
    QSettings* userStartup = nullptr;
    QSettings* programStartup = nullptr;
    QSettings* activeStartup = nullptr;
    int scope = UserSpecific;
    QString customFolder;
    QString userFolderBeforeTesting;
    QString userFolder;
    QString userStartupFile;
    QString allUsersFolder;
    QString allUsersStartupFile;
    QString programSettingsFolder;
    QString programStartupFile;
    int requestedScope = UserSpecific;
    QString settingPathValue;
    QString factoryPresetsFolder;
    int refusedScope = -1;
    bool hdpiOption = true;
    bool vhdpiOption = true;
    bool importedOldSettings = false;

private:
    QString fromProgramFolder(const QString& name) const;
    QSettings* customStartup = nullptr;
};
