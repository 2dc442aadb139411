#pragma once

// Where the program keeps the user's settings: "Preferences/", "Presets/"
// and the start-up settings lie below this folder. The XDG base folders
// are computed here for every part of the program.

class QString;
class TPath;

enum class EXdgBase {
    ConfigHome, // $XDG_CONFIG_HOME, else ~/.config
    CacheHome,  // $XDG_CACHE_HOME, else ~/.cache
    StateHome,  // $XDG_STATE_HOME, else ~/.local/state
    ConfigDirs, // first absolute entry of $XDG_CONFIG_DIRS, else /etc/xdg
};

// A base folder with forward slashes. A relative value is ignored, as the
// base-directory rules ask. Asked anew on every call. Any thread.
QString XdgBaseFolder(EXdgBase base);

// "Korvane Zentho": the name of the settings folder below the XDG bases.
QString SettingsFolderName();

// The application's current settings folder once it has decided one
// (SetSettingsFolder), else "$XDG_CONFIG_HOME/Korvane Zentho". Nothing is
// created. Any thread.
TPath SettingsFolder();

// Called by the application whenever its active settings folder is decided;
// an empty path goes back to the XDG default. Any thread.
void SetSettingsFolder(const TPath& folder);

// The one folder for everything the program caches: what the application
// set (SetCacheFolder: the "Cache" folder of its settings), else
// "$XDG_CACHE_HOME/Korvane Zentho/Cache". Nothing is created. Any thread.
TPath ProgramCacheFolder();
// Called by the application with its settings; an empty path goes back to
// the XDG default. Any thread.
void SetCacheFolder(const TPath& folder);
