#pragma once

// TWorkspace: a top-level window whose central widget is a dock site; every
// window that holds tool windows and document views derives from it. It
// captures and applies its window layout (TWorkspaceLayout), keeps the
// process-wide list of workspaces in order of activation, switches its
// panels when the kind of the active document changes (panels carry the tag
// of the kinds they serve, or "Common"), and owns the layout commands, full
// screen and the geometry upkeep of the window. Main thread only.

#include "lib.qtx/source/docking/main_window.h"
#include "lib.qtx/source/docking/workspace_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>

class QDropEvent;
class TActionRegistry;
class TDockSite;
class TDocument;
class APanel;

class TWorkspace : public TMainWindow
{
    Q_OBJECT

public:
    // Bit 5 of windowOptions gives the dock site its edge bars.
    static constexpr int kWindowOptionEdgeBars = 0x20;
    // The context number of the registered actions every workspace adds to itself.
    static constexpr uint32_t kWorkspaceActionContext = 768;

    TWorkspace(QWidget* parent, const QString& name, const QByteArray& mainWindowKey, const QByteArray& registryName,
               int registryOption, const QByteArray& menuBarKey, int windowOptions);
    ~TWorkspace() override;

    TDockSite* dockSite() const { return m_dockSite; }
    const QString& name() const { return m_name; }
    bool isApplyingLayout() const { return m_applyingLayout; }
    TWindowInnerState& closingState() { return m_closingState; }
    int currentContext() const { return m_currentContext; }
    const QHash<int, QSet<QByteArray>>& currentTabsByContext() const { return m_currentTabsByContext; }
    const QHash<int, QSet<QByteArray>>& enabledTabsByContext() const { return m_enabledTabsByContext; }
    // The layout that "restore last layout" applies; null disables the command.
    void setLastLayout(std::unique_ptr<TWorkspaceLayout> layout) { m_lastLayout = std::move(layout); }
    const TWorkspaceLayout* lastLayout() const { return m_lastLayout.get(); }
    bool isGeometrySynced() const { return m_geometrySynced; }

    // --- virtual operations, in slot order ---
    virtual void wk_reserved() {}
    // The full-window backstage page layer; none here.
    virtual QWidget* wk_backstageView() const { return nullptr; }
    virtual void wk_integerHook(int) {}
    virtual void wk_secondIntegerHook(int) {}
    // Runs once a close of the window has been accepted.
    virtual void wk_afterClose() {}
    virtual TWorkspaceLayout wk_captureLayout() const;
    virtual void wk_applyLayout(const TWorkspaceLayout& layout);
    // Document workspaces answer false.
    virtual bool wk_isPlainWorkspace() const { return true; }
    virtual void wk_open() {}
    virtual void wk_quickNewDocument(TDocument*) {}
    virtual void wk_restoredGeneralLayout();

    // Enables the panels that serve the document kind (and "Common" ones),
    // disables the others and re-selects, in every tab group, the tab that
    // was current when that kind was last active.
    void wk_applyDocumentContext(int kind);
    // Empties the dock site before a general window layout is built.
    void wk_clearDockLayout();

    void ActivationChanged(bool active) override;

signals:
    void signalAppliedLayoutConfig();
    void signalTabGroupChange();

public slots:
    void _ActOpen();
    void _QuickNewDocumentRequested(TDocument* document);
    void _QuickNewDocumentRequested();
    void _ActSaveGlobalLayout();
    void _ActApplyMultiLayout();
    void _ActViewRestoreLastLayout();
    void _ActViewSaveAsDefaultLayout();
    void _ActViewRestoreDefaultLayout();
    void _ActViewExplorePresets();
    void _ActViewFullScreen();
    void _ActScreenCapture();
    void _ActApplyLayoutConfig();
    void _RestoredGeneralWindowLayout();
    int _MenuInsertPoint(TMenuAndBarBuilderHelper* helper) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncGeometry();
    void checkDevicePixelRatio();
    // Takes the centre out of the dock tree before the tree is rebuilt.
    void keepCenterThroughRebuild();

    TWindowInnerState m_closingState;
    QString m_name;
    bool m_applyingLayout = false;
    TDockSite* m_dockSite = nullptr;
    std::unique_ptr<TWorkspaceLayout> m_lastLayout;
    QHash<int, QSet<QByteArray>> m_currentTabsByContext;
    QHash<int, QSet<QByteArray>> m_enabledTabsByContext;
    int m_currentContext = 0;
    double m_lastDevicePixelRatio = 0.0;
    bool m_geometrySynced = false;
    bool m_screenHookInstalled = false;
    // The identity of the dock tree: kept from the last applied layout so
    // that a capture of an unchanged window equals what was applied.
    QUuid m_dockLayoutId;
    Qt::WindowStates m_stateBeforeFullScreen;
};

// What a workspace opens from the layers above it; the program fills these.
// Without an entry the command reports itself disabled.
struct TWorkspaceHooks
{
    // The save dialog of the global layout presets for the request (item
    // key, registry, menu key, number).
    std::function<void(QWidget* window, const QByteArray& itemKey, TActionRegistry* registry,
                       const QByteArray& menuKey, int number)>
        openGlobalLayoutDialog;
    std::function<void(QWidget* window)> openScreenCapture;
};
TWorkspaceHooks& WorkspaceHooks();

// Every workspace, the most recently activated first.
const QList<TWorkspace*>& Workspaces();
TWorkspace* ActiveWorkspace();

// Closes and deletes every workspace but except; false at the first one
// that refuses (the rest stay open). Then the modeless tool windows close.
bool CloseAllWorkspaces(const TWorkspace* except);
// Mode 0 hides the window's backstage view at once, mode 1 later. The view.
QWidget* HideBackstage(QWidget* window, int mode);
// False (the event ignored) when the widget under the cursor or a parent up
// to its window carries "_cm_NoWorkspaceDrop".
bool IsWorkspaceDropAllowed(QDropEvent* event);
bool IsWorkspaceDropAllowedAt(QWidget* widgetUnderCursor);
void ReparentKeepingPosition(QWidget* window, QWidget* parent, Qt::WindowFlags flags);
void FitWindowIntoScreen(QWidget* window);

// Sorted tags (see TContentId): whether the list holds the tag; whether the
// two lists share one.
bool WorkspaceTagsContain(const QList<QByteArray>& tags, const QByteArray& tag);
bool WorkspaceTagsIntersect(const QList<QByteArray>& first, const QList<QByteArray>& second);

// Fills the window manager's layout and document-context hooks and the main
// window's close-all-workspaces hook with the workspace's operations.
void InstallWorkspaceHooks();
