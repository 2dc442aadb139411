#pragma once

// Desktop links and the machine-wide application data folder.

#include <QtCore/QString>

class TPath;

// Writes a link named name to the target file on the user's desktop: an XDG
// desktop entry "<name>.desktop" of type Link, replacing one of that name.
// The name is made a valid file name first. False when the name is empty,
// the desktop folder does not exist or the file could not be written.
bool CreateDesktopShortcut(const QString& name, const QString& target);

// The machine-wide application data folder, which the plug-in preset folders
// are built on: the first absolute folder of $XDG_DATA_DIRS, else
// "/usr/local/share". Cached after the first call that finds one; any thread.
TPath CommonAppDataFolder();
