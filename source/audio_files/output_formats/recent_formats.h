#pragma once

// The format presets remembered per context ("RenderWave", "Record", ...):
// a process-wide list, most recent first, read from and written to
// "Presets/AudioFileFormat/Recents.dat" by the settings group
// "AudioFileFormat". Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <list>

class TAudioFileFormatConfig;

// The list itself (front = most recent) and whether it changed since read.
std::list<TAudioFileFormatConfig>& RecentFormats();
bool& RecentFormatsChanged();

// Null for an empty list; see the .cpp for which entry answers.
TAudioFileFormatConfig* FindRecentFormat(const QByteArray& contextName, int32_t fileType, int32_t audioFormat);
// Replaces the entry for the same context and types with a copy of preset
// at the front; returns that copy.
TAudioFileFormatConfig& RememberRecentFormat(const QByteArray& contextName, const TAudioFileFormatConfig& preset);

// The settings group's callbacks: path is the absolute file.
void LoadRecentFormats(const QString& path);
// Writes only when changed; empties the list in every case.
void SaveRecentFormats(const QString& path);
