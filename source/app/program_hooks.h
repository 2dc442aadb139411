#pragma once

// The entries of the command dialogs' and the backstage's hooks that only
// the program can fill: the shortcuts dialog run from the command tree, the
// customisation dialog run from the command bars, the workspaces of the
// application and the desktop. The start-up calls it once, after the
// libraries installed theirs.

void InstallProgramHooks();
