#include "lib.qtx/source/docking/tab_group_hooks.h"

TTabGroupHooks& TabGroupHooks()
{
    static TTabGroupHooks hooks;
    return hooks;
}

bool& TabOfIsolatedToolWindowsVisible()
{
    static bool visible = true;
    return visible;
}

bool& TabOfSoloDocumentVisible()
{
    static bool visible = true;
    return visible;
}

bool& TabBarPaintSeen()
{
    static bool seen = true;
    return seen;
}
