#pragma once

// TDockSite: what a workspace window puts where its docked content goes.
// It holds one dock space and, when asked to, four edge tab bars on which
// panels are auto-hidden: such a panel leaves the layout, shows a tab on
// the bar of its edge and slides out over the dock space in a panel frame.
// The site decides by content tags which dockables it takes, captures and
// applies its part of a window layout, reveals docked panels and slides
// the slid-out panel back in when the user works elsewhere. Main thread
// only.

#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/documents/project/project_ids.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtWidgets/QWidget>

class QGridLayout;
class TDockSpace;
class TEdgeTabBar;
class TPanelFrame;
struct TDockSiteLayout;

class TDockSite : public QWidget, public IDockLists
{
    Q_OBJECT

public:
    TDockSite(QWidget* parent, bool withEdgeBars, const QByteArray& key);
    ~TDockSite() override;

    TDockSpace* dockSpace() const { return m_dockSpace; }
    // Null for a side without a bar.
    TEdgeTabBar* edgeBar(int side) const { return m_edgeBars.value(side, nullptr); }
    int frameWidth() const { return m_frameWidth; }

    // Only inside a workspace: the frame around the dock space follows the
    // window's kind and how many tab groups and panels it holds.
    void updateMargins();

    bool accepts(ADockable* dockable) const;
    void acceptTags(const QList<QByteArray>& tags, bool forControlWindows);
    void acceptTag(const QByteArray& tag, bool forControlWindows);
    const QList<QByteArray>& acceptedTags() const { return m_acceptedTags; }
    const QList<QByteArray>& controlWindowTags() const { return m_controlWindowTags; }

    TFileItemId activeProjectItem() const { return m_activeProjectItem; }
    void setActiveProjectItem(TFileItemId project);

    // contentMode -1 keeps the panel's mode; nothing without a bar on side.
    void autoHidePanel(APanel* panel, int contentMode, int side, bool animate);
    // Mode 1 also frees the panel's frame. The side the panel left, -1
    // when no bar had it.
    int removeFromEdge(APanel* panel, int mode);
    // Null for an unknown key and for a disabled panel, which stays.
    APanel* slidePanel(const QByteArray& key, bool show, bool animate);
    void hideSlidOutPanel(bool animate);
    // Whether a slid-out panel was slid in (at once).
    bool hideSlidOutPanelNow();
    APanel* slidOutPanel() const { return m_slidOut; }
    APanel* autoHiddenPanel(const QByteArray& key) const { return m_autoHidden.value(key, nullptr); }
    TPanelFrame* autoHiddenFrame(const QByteArray& key) const;
    const QHash<QByteArray, APanel*>& autoHiddenPanels() const { return m_autoHidden; }
    // Null when the panel's frame is a window of its own.
    TEdgeTabBar* edgeBarOf(APanel* panel) const;
    int edgeSideOf(APanel* panel) const;
    // Where a slid-out frame of the size stands, in dock-space coordinates.
    QPoint slidePosition(int side, QSize size) const;

    APanel* revealPanel(const QByteArray& key, bool eyeCatcher);

    void captureLayout(TDockSiteLayout& layout) const;
    void applyLayout(const TDockSiteLayout& layout, bool pendingInFileAreas, bool blockTabSignals);

    // The application's event filter calls these: a press or a newly shown
    // window elsewhere slides the slid-out panel of that window's site in.
    static void onMousePress(QWidget* pressed, QPoint globalPosition);
    static void onWindowShown(QWidget* window);
    // The site of the workspace or control window, null for other widgets.
    static TDockSite* siteOfWindow(QWidget* window);

    void forgetPanel(APanel* panel) override;
    void forgetTabGroup(ATabGroup*) override {}

public slots:
    void _FocusChanged(QWidget* oldWidget, QWidget* newWidget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void slideOne(APanel* panel, bool show, bool animate);

    QGridLayout* m_gridLayout = nullptr;
    TDockSpace* m_dockSpace = nullptr;
    QHash<int, TEdgeTabBar*> m_edgeBars;
    QHash<QByteArray, APanel*> m_autoHidden;
    APanel* m_slidOut = nullptr;
    QList<QByteArray> m_acceptedTags;
    QList<QByteArray> m_controlWindowTags;
    TFileItemId m_activeProjectItem;
    int m_frameWidth = 0;
};

// Escape slides the main site's slid-out panel in and is consumed; presses
// and shown windows go to the sites. For the application to install.
class TDockSiteEventFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Lets dock spaces and panel frames reach their dock site: fills those of
// their hooks that are still empty.
void InstallDockSiteHooks();
