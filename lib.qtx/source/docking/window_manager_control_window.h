#pragma once

// The control windows: up to four further workspace windows beside the
// main window, numbered 1 to 4, into which tool windows dock. The window
// manager owns them, makes each on first request and keeps it when it is
// closed (closing only hides). Window-layout presets find them by their
// layout id "ControlWindow1" to "ControlWindow4". Main thread only.

#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/workspace.h"

#include <QtCore/QByteArray>

class TDockSite;
class TDockSpace;

// The workspace's operations serve unchanged (TWorkspace already carries
// the controllable-parameter proxy).
class TControlWindow : public TWorkspace
{
    Q_OBJECT

public:
    // Window number index + 1, titled with the window manager's current
    // name of the index; its site accepts the tags the main site keeps for
    // control windows. The menu bar and the command bar come from bars.
    TControlWindow(QWidget* parent, int index, const TControlWindowCommandBars& bars,
                   const TDockSite* mainSite = nullptr);
    ~TControlWindow() override;

    int index() const { return m_index; }

private:
    int m_index = 0;
};

// "ControlWindow" + (index + 1).
QByteArray ControlWindowLayoutId(int index);
// The control window of "ControlWindow1" to "ControlWindow4" (exact, case
// sensitive), made when it does not exist yet; null for any other id or
// without a window manager.
TControlWindow* ControlWindowById(const QByteArray& layoutId);

// After a panel left the space: the control window around it closes when
// its site holds no panel any more, unless the space is held. A main
// window never closes here.
void CloseControlWindowIfEmpty(TDockSpace* space);

// "Rename Control Windows...": true when the user confirmed new names,
// which the window manager then holds; false changes nothing.
bool LetUserRenameControlWindows(QWidget* mainWindow);
