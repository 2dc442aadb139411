#pragma once

// TDockSpace: the widget of a dock site that holds the docked layout, a
// single area or a tree of dock splitters whose leaves are tab groups and
// at most one centre. It is a dock area itself, so a location can name the
// whole space. It makes the structural edits of the layout (docking,
// taking out, collapsing splitters left with one child), turns the layout
// into a layout node and back, and tells the docking controller whether a
// drop would still fit on the screen. Main thread only.

#include "lib.qtx/source/docking/dock_location.h"
#include "lib.qtx/source/docking/dock_model.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QGridLayout;
struct TDockLayoutNode;

class TDockSpace : public QWidget, public ADockArea, public IDockLists
{
    Q_OBJECT

public:
    // The site is the parent widget; the space's key is "DockSpace:" and
    // the site's key.
    TDockSpace(QWidget* site, const QByteArray& siteKey);
    ~TDockSpace() override;

    // Places a dockable that is not in the layout. collapseAfter is a
    // splitter to collapse afterwards; sizes, when given, go to the
    // splitter that receives the new area.
    void dock(ADockable* dockable, const TDockLocation& location, ASplitter* collapseAfter,
              const QList<int>* sizes);
    void dock(ADockable* dockable, const TDockLocation& location) { dock(dockable, location, nullptr, nullptr); }

    void adoptPanel(ATabGroup* group, APanel* panel);
    void forgetPanel(APanel* panel) override;
    void forgetTabGroup(ATabGroup* group) override;

    // Takes a dockable out and returns the widgets that left; mode 1
    // deletes a tab group taken out or left empty.
    QList<QWidget*> undock(ADockable* dockable, int mode, bool keepParentSplitter);

    // An empty space takes the centre as its only area.
    void setCenter(ACenter* center);

    void captureLayout(TDockLayoutNode& node) const;
    void restoreLayout(const TDockLayoutNode& node, bool pendingInFileAreas, bool blockTabSignals);
    // Deletes every area and empties the lists.
    void clear();

    APanel* findPanel(const QByteArray& contentKey) const;
    ATabGroup* findTabGroup(const QByteArray& areaKey) const;
    ASplitter* findSplitter(const QByteArray& areaKey) const;
    ADockArea* findArea(const QByteArray& areaKey) const;

    ATabGroup* activeTabGroup() const;
    ATabGroup* activeOrFirstTabGroup() const;
    void setActiveTabGroup(ATabGroup* group);

    // Gives the file items of the file tab areas their order numbers from
    // 0, area after area, tab after tab; whether any item was numbered.
    bool numberFileItems();

    // Whether the dockable still fits on the screen beside (left or right
    // of), above or below, or as a tab of the target.
    bool canDockBeside(ADockable* dockable, ADockArea* target);
    bool canDockAboveOrBelow(ADockable* dockable, ADockArea* target);
    bool canDockAsTab(ADockable* dockable, ADockArea* target);
    // The size check of a drop at the position (0 to 4).
    bool canDock(int position, ADockable* dockable, ADockArea* target, bool transposed);

    // 0 wide, 1 tall, 2 undecided.
    int preferredOrientation(const TDockLocation& location, ADockable* dockable) const;

    QSize minimumSizeHint() const override;

    const QList<ATabGroup*>& tabGroups() const { return m_tabGroups; }
    const QList<APanel*>& panels() const { return m_panels; }
    ACenter* center() const { return m_center; }
    ASplitter* verticalRoot() const { return m_verticalRoot; }
    ASplitter* horizontalRoot() const { return m_horizontalRoot; }
    ASplitter* rootSplitter() const { return m_verticalRoot ? m_verticalRoot : m_horizontalRoot; }
    // The single widget in the grid cell: the root splitter or the only area.
    QWidget* topWidget() const;

    bool acceptsEmptyGroups() const { return m_acceptsEmptyGroups; }
    void setAcceptsEmptyGroups(bool accepts) { m_acceptsEmptyGroups = accepts; }
    bool isRestoring() const { return m_restoring; }
    // A split gives the new area half of its neighbour (the edit area's own
    // space) instead of a nominal size.
    bool keepSizes() const { return m_keepSizes; }
    void setKeepSizes(bool keep) { m_keepSizes = keep; }

    // Splitter stretch: 10 along the way to the centre, 1 elsewhere.
    void fixStretchFactors();

    // While the hold counter is not zero, panels leaving the space do not
    // close the control window around it (TDockSpaceHold raises it for a
    // scope; the space holds itself while its layout is rebuilt).
    int holdCount() const { return m_holdCount; }
    void hold() { ++m_holdCount; }
    void release() { m_holdCount = m_holdCount > 0 ? m_holdCount - 1 : 0; }

Q_SIGNALS:
    void signalNewNumberOfTabGroups(int count);

private:
    ATabGroup* newTabGroup(const QByteArray& key, const QByteArray& customData);
    ASplitter* newSplitter(int orientation, QWidget* parent, const QByteArray& key);
    void insertPanelIntoGroup(ATabGroup* group, APanel* panel, int code);
    void insertIntoSplitter(ADockArea* area, const TDockLocation& location, int orientation, const QList<int>* sizes);
    void collapseSplitter(ASplitter* splitter);
    void setCellWidget(QWidget* widget);
    void ensureGridLayout();
    bool nominalSizing() const;
    // Halves the neighbour at the insertion index (thirds inside the list).
    QList<int> splitSizes(QList<int> sizes, int index, int handle) const;

    void captureSplitter(const ASplitter* splitter, TDockLayoutNode& node) const;
    void captureLeaf(QWidget* widget, TDockLayoutNode& node) const;
    ADockArea* buildNode(const TDockLayoutNode& node, ASplitter* parent, bool absoluteSizes, bool pendingInFileAreas,
                         bool blockTabSignals);
    ADockArea* buildLeaf(const TDockLayoutNode& node, bool topLevel, bool pendingInFileAreas, bool blockTabSignals);

    QList<ATabGroup*> m_tabGroups;
    QList<APanel*> m_panels;
    ACenter* m_center = nullptr;
    QPointer<QGridLayout> m_gridLayout;
    ASplitter* m_verticalRoot = nullptr;
    ASplitter* m_horizontalRoot = nullptr;
    bool m_acceptsEmptyGroups = false;
    bool m_restoring = false;
    bool m_keepSizes = false;
    int m_holdCount = 0;
};

// Holds the space for the scope; a space deleted meanwhile is let go.
class TDockSpaceHold
{
public:
    explicit TDockSpaceHold(TDockSpace* space);
    ~TDockSpaceHold();
    TDockSpaceHold(const TDockSpaceHold&) = delete;
    TDockSpaceHold& operator=(const TDockSpaceHold&) = delete;

private:
    QPointer<TDockSpace> m_space;
};

// The full move of the window manager and the docking controller: takes
// the dockable out of from (when given) and docks it at the location, or
// hides it at the edge. Returns the target space.
TDockSpace* MoveDockable(TDockSpace* from, ADockable* dockable, const TDockLocation& location, int mode, bool toEdge);

// The nearest dock space among the widget and its ancestors, or null.
TDockSpace* DockSpaceOf(QWidget* widget);
