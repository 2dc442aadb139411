#pragma once

// The framework's own commands and the menus of its log and background-task
// windows, registered by the GUI application in a run with user interface.

#include "lib.qtx/source/application/gui_hooks.h"

// 102 records, ended by a record with a null key.
extern const TActionDescriptor kFrameworkActions[];
extern const TMenuTableRow kFrameworkMenus[];
