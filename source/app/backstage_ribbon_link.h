#pragma once

// The ribbon's main button reaches the backstage view through its backstage
// interface; the view lives in the dialog layer, which may not know the
// ribbon, so the program joins the two here. Main thread only.

#include "lib.qtx/source/actions/ribbon/ribbon_state.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class TBackstageView;
class TRibbonMainButton;

// Answers the ribbon for the view; once the view is gone it answers as a
// hidden, floating view and does nothing.
class TBackstageRibbonLink : public QObject, public IRibbonBackstage
{
public:
    TBackstageRibbonLink(TBackstageView* view, QObject* owner);

    bool isShownDocked() const override;
    bool isVisibleView() const override;
    int dimension() const override;
    bool isTopLevelView() const override;
    void hideView() override;
    void toggleShowHide() override;
    void dockToFirstDimension() override;

    TBackstageView* view() const { return m_view.data(); }
    void setView(TBackstageView* view) { m_view = view; }

private:
    QPointer<TBackstageView> m_view;
};

// Binds the view to the main button (again: the same link takes the new
// view); the link goes with the button. Null without the button's action.
TBackstageRibbonLink* LinkBackstageToRibbon(TRibbonMainButton* button, TBackstageView* view);
