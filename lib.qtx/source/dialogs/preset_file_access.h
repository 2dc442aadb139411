#pragma once

// File access of the preset system that works on the disk and in the
// program's embedded resources alike (factory presets live at ":/" paths,
// which only Qt's file classes read). Paths may have either separator.
// Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

bool PresetFileExists(const QString& path);
bool PresetFolderExists(const QString& path);
// False, bytes cleared, when the file cannot be read.
bool ReadPresetFile(const QString& path, QByteArray& bytes);
// Replaces the file as a whole; raises TException on failure.
bool WritePresetFile(const QString& path, const QByteArray& bytes);
// Every file below the folder (sub-folders included) whose suffix is the
// extension, sorted by path; backslash separators. None for an empty folder
// path or a missing folder.
QStringList ListPresetFiles(const QString& folder, const QByteArray& extension);
