#pragma once

// Emptying a folder and the folder that temporary files go to by default.

class TPath;

// Deletes every file and subfolder below the folder; the folder itself
// stays. Links are removed, never followed. Goes on after a failure and
// returns false when anything stayed; never raises. Any thread.
bool DeleteFolderContents(const TPath& folder);

// The application's temporary folder (special location 6) when it is a
// folder, else the system's temporary folder.
TPath DefaultTempFolder();
