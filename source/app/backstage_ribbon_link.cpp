#include "source/app/backstage_ribbon_link.h"

#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"
#include "lib.qtx/source/dialogs/commands/backstage_view.h"

TBackstageRibbonLink::TBackstageRibbonLink(TBackstageView* view, QObject* owner)
    : QObject(owner)
    , m_view(view)
{
}

bool TBackstageRibbonLink::isShownDocked() const
{
    return m_view && m_view->isShownDocked();
}

bool TBackstageRibbonLink::isVisibleView() const
{
    return m_view && m_view->isVisible();
}

int TBackstageRibbonLink::dimension() const
{
    return m_view ? m_view->dimension() : 0;
}

bool TBackstageRibbonLink::isTopLevelView() const
{
    return m_view && m_view->isWindow();
}

void TBackstageRibbonLink::hideView()
{
    if (m_view)
        m_view->_Hide();
}

void TBackstageRibbonLink::toggleShowHide()
{
    if (m_view)
        m_view->_Toggle();
}

void TBackstageRibbonLink::dockToFirstDimension()
{
    if (!m_view)
        return;
    m_view->setLastDockedDimension(1);
    m_view->dockTo(1, true);
}

TBackstageRibbonLink* LinkBackstageToRibbon(TRibbonMainButton* button, TBackstageView* view)
{
    // The button takes a view only once it has its action, and connects that
    // action on every binding: a second link would toggle the view twice.
    if (!button || !button->defaultAction())
        return nullptr;
    if (auto* existing = dynamic_cast<TBackstageRibbonLink*>(button->backstage())) {
        existing->setView(view);
        return existing;
    }
    auto* link = new TBackstageRibbonLink(view, button);
    button->setBackstageView(link);
    return link;
}
