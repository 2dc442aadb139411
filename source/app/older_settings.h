#pragma once

// Carrying the settings of an older version over at the first start of a
// new one: early, the older "Startup.ini" is copied with the entries that
// must not survive a version change reset; later, at the first start with
// a user interface and with the user's consent, the older settings folder
// is copied into the new one with a few renames.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

struct TStartupOptions;

// The application names of the older versions, newest first.
QStringList OlderVersionNames();

// The start-up file an older version kept under its application name.
QString OlderStartupFilePath(const QString& applicationName);

// The early step: when settingsFolder has no "Startup.ini" yet, the first
// older start-up file that exists is copied there with its markers reset
// (none when it holds "DoNoImport=true"); both "imported" flags are set.
// olderStartupFile gives the file of an older application name (empty
// for the default place).
void ImportOldStartupFile(const QString& settingsFolder, TStartupOptions& options,
                          const std::function<QString(const QString& applicationName)>& olderStartupFile = {});
// The edits of an imported start-up file.
QByteArray EditedOldStartupFile(QByteArray bytes);

// The maker's short name and its full company name.
extern const QString kMakerShortName;
extern const QString kMakerCompanyName;

// The later step: copies every file of the older settings folder into the
// new one (without the default project and the stored window
// configurations, the batch-renaming presets in one folder, dot names
// fixed), then the maker's own VST 3 presets from the folder earlier
// versions used into the company-named one, keeping what is there.
// makerPresetFolder gives the VST 3 preset folder of the maker (empty: none).
void ImportOldSettingsFolder(const QString& olderFolder, const QString& newFolder, const QString& makerPresetFolder);

// "KorvaneZentho-12", and "-oneShot" appended in the test runs without user interface.
QString SingleInstanceKey();
