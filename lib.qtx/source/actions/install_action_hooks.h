#pragma once

// Enters the actions into the GUI application's hooks: its framework table
// becomes the sixth command table, ambiguous shortcuts are resolved in a
// window, and key presses pass the (inactive) remapping step. The start-up
// calls it once, before the application object exists.

void InstallActionHooks();
