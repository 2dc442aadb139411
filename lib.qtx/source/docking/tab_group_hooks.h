#pragma once

// What tab bars and tab groups need of the window manager, the edit area,
// document views and the main window, all of which live later or higher:
// they install these at start. Without a hook the neutral answer holds
// (nothing slid out, not restricted, no menu, no drop). Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QVariant>

#include <functional>

class APanel;
class QMenu;
class QMimeData;
class QWidget;
class TTabBar;
class TTabGroup;
struct TDragImage;

struct TTabGroupHooks
{
    // The window manager shows a slid-out auto-hide panel.
    std::function<bool()> isAutoHidePanelSlidOut;
    // The application's restricted switch: tabs are not closable.
    std::function<bool()> isApplicationRestricted;
    // The window manager's dock menu of a kind ("TabGroup" for a tab bar or
    // group, "Panel" for a panel's widget); the caller owns it.
    std::function<QMenu*(const QByteArray& kind, QWidget* target, QWidget* parent)> dockMenu;
    // Runs a context menu at a global position; without it QMenu::exec.
    std::function<void(QMenu* menu, const QPoint& position)> runMenu;
    std::function<void(APanel* panel)> floatPanel;
    // Maximizes the group in its dock space, or restores the other areas.
    std::function<void(TTabGroup* group)> toggleMaximized;
    // A tool-window tab dragged out of a dock space: the user chooses a dock
    // location; the window manager owns the rest of the drag.
    // The image shows the panel's widget at its on-screen offset from the
    // cursor.
    std::function<void(APanel* panel, TTabBar* tabBar, const TDragImage& image, const QPoint& offset)>
        chooseDockLocation;
    // A drop on a file tab bar (kind 1) or file-group tab bar (kind 2):
    // the main window's wk_drop with the placement made from the area key
    // and place code (kind 1) or from the file group the tab data names
    // (kind 2).
    std::function<void(TTabBar* tabBar, int kind, const QByteArray& areaKey, int placeCode, const QVariant& fileGroup,
                       const QMimeData* data)>
        dropOnWorkspace;
    // While the application starts or a layout is applied: when the group
    // lies in an edit area, the edit area takes the (hidden) new content and
    // shows it later; false otherwise.
    std::function<bool(QWidget* group, QWidget* content)> handToEditArea;
    // The "AfterClosingTab" preference: 0 the previously active tab, 1 the
    // tab at its left, 2 the tab at its right.
    std::function<int()> afterClosingTab;
    // Document views (their group's content): whether the widget is one, and
    // its show-and-hide hook.
    std::function<bool(QWidget* widget)> isDocView;
    std::function<void(QWidget* docView)> docViewShownOrHidden;
};

TTabGroupHooks& TabGroupHooks();

// The window manager's single-tab options (both start true): a group with
// one tool window, or a file-tab area with one document, still shows its
// tab bar.
bool& TabOfIsolatedToolWindowsVisible();
bool& TabOfSoloDocumentVisible();

// Set whenever a paint event is delivered to a tab bar; a Ctrl+wheel
// switch clears it and waits for it before the next switch.
bool& TabBarPaintSeen();
