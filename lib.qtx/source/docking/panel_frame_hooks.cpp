#include "lib.qtx/source/docking/panel_frame_hooks.h"

TPanelFrameHooks& PanelFrameHooks()
{
    static TPanelFrameHooks hooks;
    return hooks;
}
