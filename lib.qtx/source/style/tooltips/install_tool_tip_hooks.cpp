#include "lib.qtx/source/style/tooltips/install_tool_tip_hooks.h"

#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/style/tooltips/rich_tool_tip.h"
#include "lib.qtx/source/style/tooltips/tool_tip_widget.h"

void InstallToolTipHooks()
{
    TToolTipWidget::InstallAsToolTipWindow();
    TGuiHooks& hooks = GuiHooks();
    hooks.hideRichToolTip = [] { HideRichToolTip(); };
    hooks.hideToolTipWindow = [] { HideToolTip(); };
}
