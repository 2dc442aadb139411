#pragma once

// What the tab bar, its tabs and the main button ask of the ribbon and of
// the backstage view: interfaces that the ribbon and the dialog layer's
// backstage view implement.

class IRibbonBackstage
{
public:
    virtual ~IRibbonBackstage() = default;

    // Visible and docked in one of the dimensions 1 to 3.
    virtual bool isShownDocked() const = 0;
    virtual bool isVisibleView() const = 0;
    // 0 floating, 1 to 3 docked sizes.
    virtual int dimension() const = 0;
    virtual bool isTopLevelView() const = 0;
    virtual void hideView() = 0;
    virtual void toggleShowHide() = 0;
    // Records dimension 1 as the last docked one and docks there.
    virtual void dockToFirstDimension() = 0;
};

class IRibbonState
{
public:
    virtual ~IRibbonState() = default;

    virtual bool isFolded() const = 0;
    virtual bool isBackstageShown() const = 0;
    virtual void hideBackstage() = 0;
    virtual bool hasSectionAt(int index) const = 0;
};
