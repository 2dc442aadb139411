#pragma once

// The numbered special locations of the file system and the two process-wide
// settings they depend on.

#include <QtCore/QString>

#include <functional>

class TPath;

enum class ESpecialLocation : int {
    CurrentFolder = 1,
    ProgramFolder = 2,
    ProgramFile = 3,
    ExecutableFile = 4,
    SystemTempFolder = 5,
    ApplicationTempFolder = 6,
    WindowsFolder = 7,
};

// The path of a location, with backslash separators; empty for a location
// outside 1 to 7 (one warning per process in "Log.NoGoZone") and for the
// Windows folder, which this platform does not have.
// ProgramFile and ProgramFolder are computed once and kept; the others are
// asked for on every call. Any thread.
TPath SpecialLocationPath(ESpecialLocation location);

// Installs the function that names the application's temporary folder
// (ApplicationTempFolder). Called by the application object before any other
// thread asks for it.
void SetTempFolderProvider(std::function<QString()> provider);

// The relative path from the folder of the program file to the program folder.
// Set by the process start-up before the program folder is first used.
void SetProgramFolderSubPath(const QString& subPath);
