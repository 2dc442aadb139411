#pragma once

// What TMainWindow asks of the layers above it and of the application's
// quit state that the application object does not keep itself. The program
// installs the entries at start; an entry not installed does nothing (or
// answers with the value noted). Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class QMenu;
class QWidget;
class TActionRegistry;
struct TMenuAndBarBuilderHelper;

struct TMainWindowHooks
{
    // --- application options ---
    // A stored full-screen state comes back full screen, not maximized.
    bool keepFullScreen = false;
    // The "ActApplyMultiLayout" menu part lists the layout presets.
    bool multiLayoutPresets = false;
    // Recent-file menus list every entry, not the history's own limit.
    bool fullRecentLists = false;
    // The window layout is not recorded when the application quits.
    bool noLayoutAtExit = false;
    // A dialog the application keeps open; deleted when the last window closes.
    QPointer<QWidget> keptDialog;

    // --- documents ---
    // Fills the recent files into the file menu; limit -1 is the history's
    // own. The number of entries (0).
    std::function<int(QMenu* menu, TActionRegistry* registry, int limit)> fillRecentFiles;
    // Fills the recent projects of a section ("Project"). The number of entries (0).
    std::function<int(QMenu* menu, TActionRegistry* registry, const QByteArray& section)> fillRecentProjects;
    // The save-all protocol, kind 3 close or 4 exit; false when the user
    // refused (true).
    std::function<bool(QWidget* window, int requestKind)> saveAll;
    // Every open document forgets that it was asked to close.
    std::function<void()> withdrawCloseRequests;

    // --- window layouts and workspaces ---
    // The global window layout captures every window now.
    std::function<void()> recordGlobalLayout;
    std::function<void()> saveGlobalDefaultLayout;
    std::function<void()> exploreLayoutPresets;
    // The layout presets of the window's registry into the helper's menu;
    // the number of entries (0).
    std::function<int(TMenuAndBarBuilderHelper* helper, TActionRegistry* registry)> fillLayoutPresets;
    // Closes the other workspace windows, then the modeless tool windows.
    std::function<void(QWidget* except)> closeAllWorkspaces;
    std::function<void(QWidget* window)> showLayoutDump;

    // --- help ---
    // Help about the window's page ("window_WaveHistory").
    std::function<void(const QString& page)> helpAboutWindow;
    std::function<void()> checkHelpLinks;
};

TMainWindowHooks& MainWindowHooks();

// The application's side of the last window's close. The default one is the
// application object's (none without an application object).
class IMainWindowApplication
{
public:
    virtual ~IMainWindowApplication() = default;
    // Whether the main window may close now; a refusal is explained.
    virtual bool mayCloseMainWindow() = 0;
    // A quit was asked for before the close.
    virtual bool hasPendingQuit() const = 0;
    virtual void initiateIrreversibleQuitting() = 0;
    virtual bool isQuitting() const = 0;
    // The quit-now operation: no save-all, no layout.
    virtual bool isForcedQuit() const = 0;
    // Above 0 while the Exit command closes the main window.
    virtual int exitRequestDepth() const = 0;
    virtual void beforeQuit() = 0;
    virtual void afterClose() = 0;
};

// The one in use; null without an application object.
IMainWindowApplication* MainWindowApplication();
// Tests install a stand-in (null goes back to the default); not owned.
void SetMainWindowApplication(IMainWindowApplication* application);

// The depth of the last window's close protocol; above 0 while it runs.
int MainWindowClosingDepth();
