#pragma once

// TAppMainWindow: the application's main window class, the one top-level
// document workspace of the GUI application. It carries the window-level
// commands (stay on top, next and previous tab, close window, exit, What's
// This, online help, files on the clipboard), runs the start-up procedure
// once it has been initialised (the start dialog or the remembered choice,
// the start-up project, the last window layout), hides and shows the window
// manager's side windows together with itself and opens files dropped on it.
//
// The program's main window derives from it and overrides most of its
// hooks. What it needs of layers it cannot reach (the start dialog, the
// start-up project, the kept window layout) comes through GuiHooks(). One
// instance per process; main thread only.

#include "lib.qtx/source/application/startup_setup.h"
#include "lib.qtx/source/docking/workspace.h"
#include "lib.qtx/source/documents/project/project_ids.h"
#include "lib.qtx/source/mainwindow/doc_workspace.h"
#include "source/shared/flex_vector.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVector>

#include <cstdint>
#include <functional>
#include <optional>

class IPrevNextTabBar;
class IWindowLayout;
class QMenu;
class QMimeData;
class TMenu;

class TAppMainWindow : public TDocWorkspace
{
    Q_OBJECT

public:
    // Workspace option bits always added to the caller's.
    static constexpr int kAddedWorkspaceOptions = 0x1A;

    // What the open menu of document kinds hands back: the chosen paths and
    // the kind's key ("Wave", "AudioMontage").
    using TOpenPathsCallback = std::function<void(const QStringList& paths, const QByteArray& kindKey)>;

    // The parent is not used: the window is always top level.
    TAppMainWindow(QWidget* parent, const QString& title, const QByteArray& registryName,
                   const QByteArray& menuBarName, int flags);
    ~TAppMainWindow() override;

    int workspaceOptions() const { return m_workspaceOptions; }
    // Set when the start-up applied the last general window layout.
    bool layoutApplied() const { return m_layoutApplied; }
    int layoutRestoreDepth() const { return m_layoutRestoreDepth; }

    // Menus of the main window by key (one per key, sorted); both act on the
    // one instance and do nothing (or give null) without it.
    static void registerMenu(quint64 key, QMenu* menu);
    static QMenu* registeredMenu(quint64 key);

    // --- virtual operations, in slot order ---
    // The project's file groups get their tab groups.
    virtual void instantiateProjectTabGroups();
    // The tab group key in which a document of the kind opens: in the
    // referenced group's own dock site (inGroupSite) or across the edit
    // area, which then writes the group it chose; empty when none.
    virtual QByteArray hostTabGroupKey(TFileGroupId& group, bool inGroupSite, int documentKind, bool wider);
    // A modifier key was let go.
    virtual void keyReleased(int key);
    // A project was loaded into the window.
    virtual void afterProjectLoaded();
    // A menu with one entry per document kind that opens the kind's open
    // dialog and hands the chosen paths to the callback; the caller owns it.
    virtual TMenu* openMenuOfDocumentKinds(QWidget* parent, const TOpenPathsCallback& callback);
    // The tabs the next and previous tab commands step through; null when
    // there are none.
    virtual IPrevNextTabBar* currentFileTabGroup() const;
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
    QAction* MainWindowAction() const override { return activationAction(); }
    // Opens the local files of the data in this window; false when it holds
    // none (or the program's own drag payload declines to be opened).
    virtual bool dropMimeData(const QMimeData* data);
    // Files dropped on the window open through dropMimeData.
    bool wk_dropFiles(int kind, const TDocViewPlacement& placement, const QMimeData* mimeData, int action) override;

    // Decides how the work begins; empty means quit.
    std::optional<TStartupSetup> SelectStartupProcedure();

    // Called by the application's event dispatch for every press and
    // release of a modifier key.
    Q_INVOKABLE void onModifierKey(int key);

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
    bool focusNextPrevChild(bool next) override;

    // The document of the current tab; null when it holds none.
    virtual QObject* currentTabDocument() const;
    // The keyword focus of the edit area.
    virtual void keywordFocus();

private:
    struct TMenuEntry
    {
        quint64 key;
        QMenu* menu;
    };

    // The state report of a command handler: true when it is to run now.
    bool reportState(bool enabled, uint8_t checked = 255);
    // For the handlers with nothing to report: false during an update.
    bool executing() const;
    bool tabCommandEnabled(IPrevNextTabBar*& group);
    void closeCurrentWindowOrDocument();
    // Records the layout, runs the core's quit sequence and leaves the
    // event loop.
    void endRun();
    qsizetype menuPosition(quint64 key) const;
    // Keeps the layout for the next start; once per close.
    void recordKeptLayout();

    int m_workspaceOptions;
    bool m_layoutApplied = false;
    bool m_keptLayoutRecorded = false;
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
// Destroys a kept last layout and makes an empty one (null without a
// layout maker installed); the close handling records into it.
IWindowLayout* resetLastGeneralWindowLayout();
// The last general window layout while one is kept; null otherwise.
IWindowLayout* LastGeneralWindowLayout();
void DropLastGeneralWindowLayout();
