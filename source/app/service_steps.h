#pragma once

// Small services of the application object that other subsystems call, and
// the process-wide flags that other threads set for its 10 Hz hook.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPixmap>

#include <atomic>
#include <cstdint>

class TAppSettings;

// --- set by other threads, consumed (exchanged) by the 10 Hz hook ---
// The last short MIDI message received while "Log.Midi" logs information.
std::atomic<uint32_t>& MidiReceivedWord();
std::atomic<bool>& StudioEqChangedFlag();
std::atomic<bool>& StopRequestedFlag();
// Set by a link that asks for the audio regions panel.
std::atomic<bool>& AudioRegionsRequestedFlag();

// The program's own rule of overlapping shortcut contexts, one way: the
// master section's context overlaps everything, the shared one the audio
// files and montages, the framework's 0x200 and 0x300 the scripts and the
// 0x10700 range.
bool ProgramShortcutContextRule(int a, int b);

// Tool windows opened by name and the action each one runs.
struct TToolWindowAction
{
    const char* name;
    const char* action;
};
extern const TToolWindowAction kDefaultToolWindowActions[21];
// Adds each default pair whose name the map does not have yet.
void AddDefaultToolWindowActions(QMap<QString, QByteArray>& map);

// The default folder of a kind of document (0 projects to 7 file groups):
// a folder below "<documents>/Halvorn/Korvane Zentho"; the base folder for
// any other kind. Computed once per kind, on any thread; nothing is created.
QString DefaultDocumentFolder(int kind);

// One settings location shown by the preferences.
struct TSettingsLocation
{
    QString path;
    QString title;
    QString description;
};
// The six locations, in order; vst3PresetFolder is the user's VST 3 preset folder.
QList<TSettingsLocation> SettingsLocations(const TAppSettings& settings, const QString& vst3PresetFolder);

// Blocks of this many samples or fewer get the low-latency warning.
constexpr int kVeryLowLatencyBlock = 128;
// Shows the warning (remembered under "LowLatency") for a block of that
// many samples when it is due; 0 or less means no device. Whether it was due.
bool WarnAboutLowLatency(int samples);

// The about picture: the credit lines in three columns, then the version
// line and, when given, the plug-in version.
QPixmap PaintAboutPicture(const QPixmap& background, const QStringList& credits, const QString& versionLine,
                          const QString& pluginVersion);
// Where credit line i goes: three columns of 11 lines; (-1, -1) beyond them.
QPoint AboutCreditPosition(int index);
