#pragma once

// What a dock space needs of the window manager, the dock factories, the
// dock site and the edit area, all of which come later or live higher:
// they fill these at start. Without an entry the neutral answer holds (not
// building a layout, no drag, nothing made by a missing factory, plain
// dock splitters). Main thread only.

#include "lib.qtx/source/docking/dock_model.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <functional>
#include <memory>

class ASplitterFactory;
class QWidget;
class TDockSpace;
class TFileItem;
struct TPanelPlacementMemento;

struct TDockSpaceHooks
{
    // The window manager's list of all dock spaces.
    std::function<void(TDockSpace* space)> registerDockSpace;
    std::function<void(TDockSpace* space)> unregisterDockSpace;
    // A general window layout is being built (sizes come from the layout).
    std::function<bool()> isBuildingLayout;
    // A drag-and-drop docking runs: hidden splitter children do not count.
    std::function<bool()> isDragDocking;
    // Keeps the last placement per content key of a tool window taken out.
    std::function<void(const QByteArray& contentKey, const TPanelPlacementMemento& memento)> storePanelMemento;

    // The dock factories. The panel factory also says whether a pending
    // tab should stand for the content instead.
    std::function<ATabGroup*(const QByteArray& key, const QByteArray& customData, QWidget* parent)> createTabGroup;
    std::function<ACenter*(TDockSpace* space, const QByteArray& key, const QList<TContent>& contents)> createCenter;
    std::function<APanel*(const TContent& content, bool& pending)> createPanel;
    std::shared_ptr<ASplitterFactory> splitterFactory;

    // The tab group the main window's edit area reports as active.
    std::function<ATabGroup*()> editAreaActiveGroup;
    // Document views keep no placement memento.
    std::function<bool(APanel* panel)> isDocView;
    // File-item tabbed areas and their items in tab order.
    std::function<bool(ATabGroup* group)> isFileItemArea;
    std::function<QList<TFileItem*>(ATabGroup* group)> fileItemsOfArea;

    // The dock site of the space.
    std::function<void(TDockSpace* space)> updateSiteMargins;
    // Hides the panel at the edge (0 to 3) of the space's site, animated.
    std::function<void(TDockSpace* space, APanel* panel, int side)> autoHidePanel;
};

TDockSpaceHooks& DockSpaceHooks();
