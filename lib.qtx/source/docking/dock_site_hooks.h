#pragma once

// What a dock site needs of the window manager, the workspaces and the file
// tab areas, all of which come later or live higher: they fill these at
// start. Without an entry the neutral answer holds (frames with a title
// bar, animated slides, no sliding in on clicks elsewhere, window kinds and
// the main site by Qt class name, no file tab areas). Main thread only.

#include "lib.qtx/source/documents/project/project_ids.h"

#include <QtCore/QRect>

#include <functional>

class APanel;
class ATabGroup;
class QWidget;
class TDockSite;
class TPanelFrame;

struct TDockSiteHooks
{
    // The window manager's panel-frame factory.
    std::function<TPanelFrame*(QWidget* parent, APanel* panel)> createPanelFrame;
    // The window manager's settings "animateSlideOutWindows3" (on without
    // the hook) and "autoHideSlideWindows" (off without it).
    std::function<bool()> animateSlideOutWindows;
    std::function<bool()> autoHideSlideWindows;
    // How many slide-out frames show now; without the hook the sites count
    // their own.
    std::function<int()> shownSlideOutFrames;
    // The window manager's highlight of a rectangle in global coordinates.
    std::function<void(const QRect& globalRect)> hiliteRect;
    // One of the EDockSiteWindowKind values for a widget.
    std::function<int(const QWidget* widget)> windowKind;
    // The main window's site, the one that Escape reaches; without the hook
    // the site whose parent is the main workspace.
    std::function<TDockSite*()> mainDockSite;
    // The project whose file items a file-item tabbed area shows; 0 for
    // other tab groups.
    std::function<TFileItemId(ATabGroup* area)> projectItemOfArea;
    std::function<void(ATabGroup* area, TFileItemId project)> setProjectItemOfArea;
};

enum EDockSiteWindowKind : int {
    kDockSiteOtherWidget = 0,
    kDockSiteWorkspace = 1,
    kDockSiteDocWorkspace = 2,   // also a workspace
    kDockSiteControlWindow = 3,  // also a workspace
};

TDockSiteHooks& DockSiteHooks();
