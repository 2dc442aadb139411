#include "lib.qtx/source/actions/ribbon/ribbon_section_base.h"

#include "lib.qtx/source/actions/ribbon/ribbon_panel_base.h"
#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"

void ARibbonSection::showOrHide(bool show)
{
    setVisible(show && (tab() == nullptr || !tab()->isHidden()));
}

bool ARibbonSection::isShownOrHasVisibleTab() const
{
    return !isHidden() || (tab() != nullptr && !tab()->isHidden());
}

int ARibbonSection::panelCount() const
{
    return int(findChildren<ARibbonPanel*>(Qt::FindDirectChildrenOnly).size());
}

ARibbonPanel* ARibbonSection::panelAt(int index) const
{
    const QList<ARibbonPanel*> panels = findChildren<ARibbonPanel*>(Qt::FindDirectChildrenOnly);
    return index >= 0 && index < panels.size() ? panels.at(index) : nullptr;
}
