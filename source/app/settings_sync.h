#pragma once

// Settings synchronisation with a master folder: workstations copy the
// "Presets/" and "Preferences/" folders of a shared master folder into
// their own settings at start-up (at every launch or once), and an
// administrator refreshes the master from a workstation. The options live
// in the start-up file "Startup.ini", because the copy happens before the
// settings archive is read.
//
// Nothing the user asked to keep (the folders to ignore) is ever deleted,
// also not by the mirror mode's delete pass. Main thread only.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

class QSettings;

struct TSettingsSyncOptions
{
    enum EPresetSync : int32_t { IgnorePresets = 0, MirrorPresets = 1, ImportNewPresets = 2, UpdateOldPresets = 3 };
    enum EPreferenceSync : int32_t { IgnorePreferences = 0, MirrorPreferences = 1 };

    int32_t presetSync = IgnorePresets;
    int32_t prefSync = IgnorePreferences;
    QString masterFolder; // backslash separators
    QStringList foldersToIgnore;
    bool syncOnce = false;
    bool syncAlways = false;
    bool errorPending = false;

    // The ignore list joined with ";"; reading splits at ";" and drops empty
    // parts without trimming.
    QString FoldersToIgnoreText() const;
    void SetFoldersToIgnore(const QString& text);

    // Every stored field equal (errorPending is not stored): the master
    // folder ignoring case, the ignore list entry by entry.
    bool sameAs(const TSettingsSyncOptions& other) const;
};

// The six keys of the start-up file, with their defaults when missing.
TSettingsSyncOptions ReadSyncOptions(QSettings& startup);
// Writes the six keys in order and flushes the file.
void WriteSyncOptions(QSettings& startup, const TSettingsSyncOptions& options);

// Synchronises one folder tree from source into destination. Mode 0 does
// nothing; every other mode copies missing files and files whose source is
// newer; mode 1 also replaces newer targets and deletes the files the
// source lacks. Files in a sub-folder whose path contains an entry of
// foldersToIgnore (any letter case) are left alone. False when it cannot
// start: the two folders are the same (in any letter case) or one lies
// inside the other.
bool SyncFolder(const QString& source, const QString& destination, int mode, const QStringList& foldersToIgnore);

// The start-up step over a settings folder: reads the options into options
// and, when a synchronisation is due, copies from the master folder; a
// failure sets errorPending. A one-time request is consumed and written
// back (not in runs without user interface).
void SyncSettingsAtStartup(QSettings& startup, const QString& settingsFolder, TSettingsSyncOptions& options,
                           bool regularRun);
// Makes given the current options and writes them, unless nothing changed
// and force is false, or the run has no user interface. Whether it wrote.
bool WriteSyncOptionsIfDue(QSettings& startup, TSettingsSyncOptions& current, const TSettingsSyncOptions& given,
                           bool force, bool regularRun);
// The master refresh from the local settings folder; false when a folder
// could not be synchronised.
bool SyncMasterFromLocal(const QString& settingsFolder, const TSettingsSyncOptions& options);
