#pragma once

// Paths below the application's folders: every settings file, cache and
// preset path of the program goes through these. The path kinds are those
// of TAppSettings: 0 the user's folder, 1 the folder of all users, 1000 the
// custom folder, 1001 the kind in use for settings, 1002 the "Settings"
// folder beside the program, 1003 the "Factory Presets" folder beside the
// program, 1004 the user's folder before an acceptance test. Before the
// application object exists (and for any other kind) every function gives
// an empty path. Main thread only.

#include "foundation/paths/path.h"

#include <QtCore/QString>

TPath GetAppFolder(int kind);
// The relative path, normalised, joined to the folder of the kind.
TPath GetAppPath(const QString& relativePath, int kind);
TPath GetAppPath(const char* latin1RelativePath, int kind);
// GetAppPath with kind 1001.
TPath GetSettingsPath(const char* latin1RelativePath);
// GetAppFolder with kind 1002.
TPath GetAppFolder1002();
