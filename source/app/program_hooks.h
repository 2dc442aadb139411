#pragma once

// The entries of the libraries' hooks that only the program can fill: the
// shortcuts dialog run from the command tree, the customisation dialog run
// from the command bars, the workspaces of the application and the desktop,
// the dock sites' own entries, the window manager, what the main window's
// start-up asks of the device layer and the recording log, the audio-file
// window and its notification centre, and the clipboard and wait cursor
// of revealing files. The start-up calls it once, after the libraries
// installed theirs.

class QCoreApplication;

void InstallProgramHooks();
// Filters every event of the application: Escape slides a slid-out panel
// back in, presses and shown windows reach the dock sites. Once the
// application exists.
void InstallApplicationEventFilters(QCoreApplication* application);
