#pragma once

// The menus of the framework's log and background-task windows, registered
// by the GUI application in a run with user interface. The framework's
// commands themselves belong to the commands library (its sixth table).

#include "lib.qtx/source/application/gui_hooks.h"

extern const TMenuTableRow kFrameworkMenus[];
