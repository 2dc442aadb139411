#pragma once

// Where the program keeps the user's settings: "Preferences/", "Log/" and
// the start-up settings lie below this folder.

class TPath;

// "$XDG_CONFIG_HOME/Korvane Zentho" ("~/.config/Korvane Zentho" when the
// variable is unset or not absolute). Asked anew on every call; nothing is
// created. Any thread.
TPath SettingsFolder();
