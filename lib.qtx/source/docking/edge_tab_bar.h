#pragma once

// TEdgeTabBar: the narrow tab bar on one edge of a dock site, one tab per
// panel auto-hidden on that edge. Resting the pointer on a tab for half a
// second slides its panel out, a click toggles it, and a drag on a tab
// starts a docking drag of its panel. Each tab's data is the panel's
// content key; the site maps keys to panels. Hidden until the site shows
// it. Main thread only.

#include "lib.qtx/source/docking/tab_bar.h"
#include "lib.qtx/source/widgets/mouse_input.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtWidgets/QTabBar>

class APanel;
class TDockSite;
class TPanelFrame;

class TEdgeTabBar : public QTabBar, public TRichTabBar
{
    Q_OBJECT
    // The style insets the bar's base on this side.
    Q_PROPERTY(int edge READ edge CONSTANT)

public:
    // edge: 0 left, 1 right, 2 top, 3 bottom.
    TEdgeTabBar(QWidget* parent, TDockSite* site, int edge);
    ~TEdgeTabBar() override;

    TDockSite* site() const { return m_site; }
    int edge() const { return m_edge; }

    // -1 when no tab holds the id.
    int IndexOfPanel(const QByteArray& panelId) const;
    void SetPanelTabEnabled(APanel* panel, bool enabled);
    // Null for an index outside the tabs.
    TPanelFrame* PanelFrameAt(int index) const;

    // The tabs whose panels showed at the last paint: their top coordinate
    // on the left and right bars, their left one on the others.
    const QSet<int>& openPanelPositions() const { return m_openPanelPositions; }
    int hoveredTab() const { return m_hoveredTab; }
    const QTimer& hoverTimer() const { return m_hoverTimer; }

    static constexpr int kHoverMs = 500;

public slots:
    void _OnTime();
    void _TabClicked(int index);
    void _DragStart(QWidget* widget, const QPoint& position);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool isVerticalShape() const;

    TDockSite* m_site = nullptr;
    int m_edge = 0;
    QTimer m_hoverTimer;
    int m_hoveredTab = -1;
    QSet<int> m_openPanelPositions;
    TDragObserver m_dragObserver;
};

// The style's hook that paints the tabs of open panels as active; keeps a
// hook installed before.
void InstallEdgeTabBarDrawingHooks();
