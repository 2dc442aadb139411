#pragma once

// What panel frames and their title bars need of the window manager, the
// dock site and the general preferences, all of which come later or live
// higher: they fill these at start. Without an entry the neutral answer
// holds (no registration, no menu, no drag running, no slide, a tool-window
// transparency of 10 per cent). Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QSize>

#include <functional>

class APanel;
class QMenu;
class QWidget;
class TPanelFrame;
struct TFakePanelData;

struct TPanelFrameHooks
{
    // The window manager connects the frame's floating signals and filters
    // its events.
    std::function<void(TPanelFrame* frame)> registerFrame;
    std::function<void(TPanelFrame* frame)> unregisterFrame;
    // The panel's was-floating flag, by content key.
    std::function<void(const QByteArray& contentKey, bool floating)> setWasFloating;
    // The panel's dock menu for the frame: kind 3 for a floating frame, 4
    // otherwise. The caller owns it.
    std::function<QMenu*(TPanelFrame* frame, int kind)> createDockMenu;
    // The window manager holds a live docking controller.
    std::function<bool()> isDockingDragActive;
    // The general preference "ToolWindowTransp3", in per cent.
    std::function<int()> toolWindowTransparency;
    // The frame's dock site; without the hook, its nearest TDockSite ancestor.
    std::function<QWidget*(QWidget* frame)> dockSiteOf;
    // The dock site's slide-out position for an edge and a frame size, and
    // its slide of one panel.
    std::function<QPoint(QWidget* dockSite, int side, const QSize& size)> slidePosition;
    std::function<void(QWidget* dockSite, APanel* panel, bool show, bool animate)> slidePanel;
    // The window manager docks the panel at its remembered place; false when
    // there is none.
    std::function<bool(APanel* panel)> dockAtRememberedLocation;
    // The user picks a place for the panel by click, or drags it.
    std::function<void(APanel* panel)> pickPanelLocation;
    std::function<void(APanel* panel, const TFakePanelData& data)> startPanelDrag;
};

TPanelFrameHooks& PanelFrameHooks();
