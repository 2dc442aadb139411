#include "lib.qtx/source/application/gui_hooks.h"

TGuiHooks& GuiHooks()
{
    static TGuiHooks hooks;
    return hooks;
}
