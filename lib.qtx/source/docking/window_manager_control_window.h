#pragma once

// The control windows of the window manager at their least: a window of
// its own with one dock site (no edge bars) that takes what the main
// window's site offers to control windows. Closing only hides it; a
// control window whose dock space is left empty closes. Main thread only.

#include <QtWidgets/QMainWindow>

class TDockSite;
class TDockSpace;

class TControlWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Control window number index + 1; its site accepts the tags the main
    // site keeps for control windows.
    TControlWindow(QWidget* mainWindow, int index, const TDockSite* mainSite);
    ~TControlWindow() override;

    int index() const { return m_index; }
    TDockSite* dockSite() const { return m_site; }

private:
    TDockSite* m_site = nullptr;
    int m_index = 0;
};

// After a panel left the space: the control window around it closes when
// its site holds no panel any more.
void CloseControlWindowIfEmpty(TDockSpace* space);
