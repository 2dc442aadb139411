#pragma once

// Enters the menus into the hooks of the layers below: the option store of
// the command customisation and the item metrics of TMenu for the style.
// The start-up calls it once, with the style's own hooks.

void InstallMenuHooks();
