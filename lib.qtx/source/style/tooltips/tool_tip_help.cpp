#include "lib.qtx/source/style/tooltips/tool_tip_help.h"

#include "lib.qtx/source/style/help/help_assistant.h"
#include "lib.qtx/source/style/help/whats_this_popup.h"

int ToolTipLatencySetting()
{
    return ToolTipLatency();
}

void HideWhatsThisForToolTip()
{
    HideWhatsThisPopup();
}

QString MergeHelpIntoToolTip(const QString& toolTip, const QString& help, int lineBreaks)
{
    return MergeWhatsThis(toolTip, help, lineBreaks);
}
