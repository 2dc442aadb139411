#pragma once

// The three placements of a ribbon panel: columns filled top to bottom,
// groups side by side in one or two rows, and a grid of cells the panel
// chooses.

#include "lib.qtx/source/actions/ribbon/ribbon_panel_layout.h"

#include <QtWidgets/QSizePolicy>

class TColumnFlowLayout : public TRibbonPanelLayout
{
public:
    explicit TColumnFlowLayout(QWidget* panel);

    void setSpreadColumns(bool on) { spreadColumns = on; }
    void computeLayout() override;
    QList<int> candidateWidths(int height, int targetWidth) override;

private:
    bool spreadColumns = false;
};

class TGroupsInRowLayout : public TRibbonPanelLayout
{
public:
    explicit TGroupsInRowLayout(QWidget* panel);

    void computeLayout() override;
    int rowCount() const { return rows; }

private:
    int wrapGroups(int limit, bool single);
    int placeRows();

    int maxRows = 2;
    int rows = 1;
};

class TGridLayout : public TRibbonPanelLayout
{
public:
    explicit TGridLayout(QWidget* panel);

    void setNextCell(QPoint cell, QSize span, QSizePolicy policy);
    void computeLayout() override;
    TRibbonPanelLayoutItem* createItem(QAction* action) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QPoint nextCell{0, 0};
    QSize nextSpan{-1, -1};
    QSizePolicy nextSizePolicy;
    bool nextPolicySet = false;
};

// The layout a panel of the given kind (0 to 3) uses.
TRibbonPanelLayout* CreateRibbonPanelLayout(QWidget* panel, int kind);
