#pragma once

// TAppMainWindow: the framework's main window, the one top-level window of
// the GUI application that hosts the document workspace. It carries the
// window-level commands (stay on top, next and previous tab, close window,
// exit, What's This, online help, files on the clipboard), runs the start-up
// procedure once it has been initialised (the start dialog or the remembered
// choice, the start-up project, the last window layout), hides and shows
// the window manager's side windows together with itself and opens files
// dropped on it.
//
// The program's main window derives from it and overrides most of its
// hooks; until the docking and main-window layers exist it is shown as it
// is. Their services (the action registry, the start dialog, the window
// layouts, the project) are reached through GuiHooks(). One instance per
// process; main thread only.

#include "lib.qtx/source/application/startup_setup.h"
#include "source/shared/flex_vector.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtCore/QVector>
#include <QtWidgets/QMainWindow>

#include <cstdint>
#include <memory>
#include <optional>

class IWindowLayout;
class QMenu;
class QMimeData;

// The tab group of the workspace's current file tab area.
class ITabGroup
{
public:
    virtual ~ITabGroup() = default;
    virtual int count() const = 0;
    virtual int currentIndex() const = 0;
    // The tab that was current before; -1 when none.
    virtual int previousIndex() const = 0;
    virtual void setCurrentIndex(int index) = 0;
    // The document of a tab's item; null when it holds none.
    virtual QObject* documentAt(int index) const = 0;
};

class TAppMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Workspace option bits always added to the caller's.
    static constexpr uint32_t kAddedWorkspaceOptions = 0x1A;

    TAppMainWindow(QWidget* parent, const QString& name, uint32_t workspaceOptions);
    ~TAppMainWindow() override;

    uint32_t workspaceOptions() const { return m_workspaceOptions; }
    // Set when the start-up applied the last general window layout.
    bool layoutApplied() const { return m_layoutApplied; }
    int layoutRestoreDepth() const { return m_layoutRestoreDepth; }

    // Menus of the main window by key (one per key, sorted); both act on the
    // one instance and do nothing (or give null) without it.
    static void registerMenu(quint64 key, QMenu* menu);
    static QMenu* registeredMenu(quint64 key);

    // --- virtual operations, in slot order ---
    // The workspace's current file tab group; none in the framework's window.
    virtual ITabGroup* currentFileTabGroup() const;
    // With the caption menu bar style: a frameless window with its frame helper.
    virtual void initApplicationWindow();
    virtual void doBeforeRestoreLayout();
    // Quits on the last window closed from now on, closes the splash screen,
    // updates the window's commands and the clipboard command.
    virtual void doAfterRestoreLayout(const std::optional<TStartupSetup>& setup);
    // Closes the window and ends the run through the quit sequence.
    virtual void quitApplication();
    // The program's window applies its factory layout.
    virtual void applyDefaultLayout();
    // Called just before the start dialog shows.
    virtual void beforeStartupDialog();
    // The start dialog (the installed one); without it the answer is the
    // default setup (opcode 1), nothing remembered, not cancelled.
    virtual TStartupDialogResult execStartupDialog(QWidget* parent, int flags, const TStartupSetup& current);
    virtual void showOnlineHelp();

    // The window's "ActActivateMainWindow".
    QAction* activationAction() const;
    // Opens the local files of the data in this window; false when it holds
    // none (or the program's own drag payload declines to be opened).
    virtual bool dropMimeData(const QMimeData* data);

    // Decides how the work begins; empty means quit.
    std::optional<TStartupSetup> SelectStartupProcedure();

public slots:
    // Queued once the window is initialised.
    void runStartupProcedure();

signals:
    void signalUpdatedTabSelection(const QVector<QVariant>& selection);

private slots:
    void _ActFocusOnWorkspace();
    void _ActOpenClipboardFiles();
    void _ActToggleRibbonFolding();
    void _ActCloseWindow();
    void _ActCloseWindow2();
    void _ActNextTab();
    void _ActPrevTab();
    void _ActNextTabWin();
    void _ActPrevTabWin();
    void _ActWhatsThis();
    void _ActLockWorkspaceLayout();
    void _ActExitApp();
    void _ActExperienceBoardDialog();
    void _ActDumpShortcutMap();
    void _ActHeapStat();
    void _ActOnlineHelp();
    void _ActKeywordFocus();
    void _ActStayOnTop();
    void _ActOpenSpecifiedFileGroup();
    void _ActOpenSpecifiedProject();
    void _SystemClipboardUpdated();
    void _NewWorkspaceSignaled(bool restoreLayoutContext);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    // The workspace's own operations, which the workspace layers take over.
    // Gives the focus to the project's main window.
    virtual void focusWorkspace();
    // The keyword focus of the edit area.
    virtual void keywordFocus();
    virtual void setPanelCategoryValue(const QString& category, int value);

private:
    struct TMenuEntry
    {
        quint64 key;
        QMenu* menu;
    };

    // The state report of a command handler: true when it is to run now.
    bool reportState(bool enabled, uint8_t checked = 255);
    bool tabCommandEnabled(ITabGroup*& group);
    void closeCurrentWindowOrDocument();
    // Records the layout, runs the core's quit sequence and leaves the
    // event loop.
    void endRun();
    qsizetype menuPosition(quint64 key) const;

    uint32_t m_workspaceOptions;
    bool m_layoutApplied = false;
    TFlexVector<TMenuEntry> m_menuRegistry;
    QList<QPair<QPointer<QWidget>, QWidget*>> m_hiddenSideWindows;
    int m_layoutRestoreDepth = 0;
};

// --- process-wide state ---
// The instance; set while it exists.
extern TAppMainWindow* gAppMainWindow;
// The stay-on-top command's state.
extern bool gStayOnTop;
// The next-tab-window command switches back on its first press while
// Control is held (the presses are counted in gNextTabWinPresses).
extern bool gNextTabWinToggle;
// The type id that marks document openings the user asked for explicitly
// (a task scope around the opening).
extern int64_t gUserExplicitlyOpensDocTag;
// Incremented around the close that the exit command makes.
int ExitCommandDepth();

// The main window of the start-up: the main-window layer's when it is
// installed, else the framework's own (which then runs its start-up
// procedure by itself), initialised.
TAppMainWindow* CreateApplicationMainWindow();

// --- the start-up procedure's values ---
// The last choice made in the start dialog; only its opcode is saved.
extern TStartupSetup gLastStartupSetup;
// The opcode used when the start dialog is not asked.
extern int gStartupCodeForSingleFile;
// Set by the command line: 4 restores the default general layout, 5 the
// factory one; any value but 0 skips the start dialog.
extern int commandLineStartupSetup;
// The general layout preset named on the command line.
extern QString gCommandLineLayoutName;
void setCommandLineLayoutName(const QString& name);
// Destroys a kept last layout and makes an empty one (null without the
// main-window layer); the close handling records into it.
IWindowLayout* resetLastGeneralWindowLayout();
// The last general window layout while one is kept; null otherwise.
IWindowLayout* LastGeneralWindowLayout();
void DropLastGeneralWindowLayout();
