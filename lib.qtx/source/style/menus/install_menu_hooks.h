#pragma once

// Enters the menus into the hooks of the layers below: the option store and
// the tree building of the command customisation, the item metrics of TMenu
// for the style, the registration of the seed tables, and the menus and
// menu bars that registries and command-bar builders ask for.
// The start-up calls it once, with the style's own hooks.

void InstallMenuHooks();
