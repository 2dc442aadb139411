#pragma once

// TWindowManager: the one object that moves panels and tab groups between
// the places of the docking engine. It docks them where the user points
// (through a docking controller), floats them in panel frames, hides them
// at a window edge, maximizes a tab group inside its dock space, moves them
// to the control windows, remembers where each tool panel was docked so it
// can go back there, and brackets the restoration of a window layout. It
// owns the dock commands of the panels' context menus and fills the hooks
// that dock spaces, sites, panel frames and tab groups keep for it. One
// instance per process, main thread only.

#include "lib.qtx/source/docking/dock_location.h"
#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/fake_panel_data.h"
#include "source/shared/strong_bool.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimeLine;
class QToolButton;
class TControlWindow;
class TDockSite;
class TMenu;
class TPanelFrame;
class TPanelFrameFactory;
class TToolWindow;

struct BEyeCatcher_tag;
using BEyeCatcher = TStrongBool<BEyeCatcher_tag>;

// The command-bar configuration the window manager hands each new control
// window: the action registry to make and the menu whose menu bar and
// command bar the window builds. An empty menu key gives no bars.
struct TControlWindowCommandBars
{
    QByteArray registryName;
    int registryOption = 0;
    QByteArray menuBarKey;
};

// What the docking controller may offer: areas only, auto-hide edges only,
// or both.
enum EDockingMode : int {
    kDockingIntoAreas = 0,
    kDockingOnEdges = 1,
    kDockingAnywhere = 2,
};

// How the user chooses: by dragging (releasing decides) or by clicking.
enum EPickMode : int {
    kPickByDrag = 0,
    kPickByClick = 1,
};

// The docking controller as the window manager drives it. TDocker
// (docker.h) derives from it; it reports the user's choice once through
// signalWantTerminate (a target, or no target with a float position, or
// neither for a cancel). Construction takes a lone panel's one-tab group as
// the dockable, and takes a panel out of a group of several tabs until the
// choice is known; restoreSource puts it back.
class ADocker : public QObject
{
    Q_OBJECT

public:
    ADocker(QObject* parent, TDockSpace* source, ADockable* dockable, EDockingMode mode, EPickMode pickMode);
    ~ADocker() override;

    // Begins over these dock spaces.
    virtual void Start(const QList<TDockSpace*>& spaces) = 0;
    // Ends tracking and undoes the visual changes; idempotent.
    virtual void Finish() = 0;

    TDockSpace* sourceSpace() const { return m_source.data(); }
    ADockable* dockable() const { return m_dockable; }
    EDockingMode dockingMode() const { return m_mode; }
    EPickMode pickMode() const { return m_pickMode; }
    // The index the panel had in the group it was taken out of, -1 when none.
    int takenTabIndex() const { return m_tabIndex; }

    // Before a cancel or a float: the group shows again and a panel taken
    // out goes back to its index.
    void restoreSource();

signals:
    void signalWantTerminate(const TDockLocation& location);

private:
    QPointer<TDockSpace> m_source;
    ADockable* m_dockable = nullptr;
    QPointer<QWidget> m_takenFromGroup;
    int m_tabIndex = -1;
    EDockingMode m_mode = kDockingAnywhere;
    EPickMode m_pickMode = kPickByClick;
};

// What the window manager needs of the docking controller, the workspaces,
// the edit area and the application, which come later or live higher; they
// fill these at start. Without an entry the neutral answer holds (the
// real docking controller, no control-window entries in panel menus, nothing to
// switch per document kind, the main site's space cleared as the layout,
// no edit area, the main window shown).
struct TWindowManagerHooks
{
    std::function<ADocker*(QObject* parent, TDockSpace* source, ADockable* dockable, EDockingMode mode,
                           EPickMode pickMode, const TFakePanelData* data)>
        createDocker;
    // The application's control-window option.
    std::function<bool()> controlWindowsEnabled;
    // A workspace's document-context switch (wk_applyDocumentContext).
    std::function<void(QWidget* window, int documentKind)> applyDocumentContext;
    // A workspace clears its dock layout before a layout is built, and hears
    // when the building ends.
    std::function<void(QWidget* window)> clearDockLayout;
    std::function<void(QWidget* window)> layoutFinished;
    // The document-kind number of the active document, 0 without one.
    std::function<int()> activeDocumentKind;
    std::function<bool()> keepMainWindowHidden;
    // The main window's edit area (a centre) and the dock site inside it.
    std::function<ACenter*(QWidget* mainWindow)> editArea;
    std::function<TDockSite*(QWidget* mainWindow)> editAreaDockSite;
};

TWindowManagerHooks& WindowManagerHooks();

class TWindowManager : public QObject
{
    Q_OBJECT

public:
    // The dock commands, by id; 12 is not used.
    enum ECommand : int {
        kCmdMaximize = 0,
        kCmdRestoreSize = 1,
        kCmdDockBack = 2,
        kCmdDockElsewhere = 3,
        kCmdDockToMainWindow = 4,
        kCmdDockGroupElsewhere = 5,
        kCmdDockGroupToMainWindow = 6,
        kCmdFloatAlone = 7,
        kCmdHideCommands = 8,
        kCmdHide = 9,
        kCmdHideAll = 10,
        kCmdAutoCaptionBar = 11,
        kCmdAutoHideOneSide = 13,
        kCmdAutoHideOtherSide = 14,
        kCmdAutoTransparency = 15,
        kCmdControlWindow1 = 16, // to 19
    };

    // Menu kinds of CreateDockMenu.
    enum EDockMenuKind : int {
        kMenuPanel = 0,
        kMenuTabGroup = 1,
        kMenuTabGroupBar = 2,
        kMenuFloatingPanel = 3,
        kMenuSlideOutPanel = 4,
    };

    static constexpr int kControlWindowCount = 4;

    // The process-wide instance is the last one made; it fills the docking
    // hooks for its lifetime.
    explicit TWindowManager(QObject* parent = nullptr);
    ~TWindowManager() override;

    // The commands and the default control-window names; again does nothing.
    void CreateCommands();

    // ---- registration
    void RegisterDockSpace(TDockSpace* space);
    void UnregisterDockSpace(TDockSpace* space);
    void RegisterPanelFrame(TPanelFrame* frame);
    void UnregisterPanelFrame(TPanelFrame* frame);
    void SetMainWindow(QWidget* mainWindow, TDockSite* mainSite);
    QWidget* mainWindow() const { return m_mainWindow.data(); }
    TDockSite* mainDockSite() const;
    void RegisterToolPanel(const QByteArray& contentId, APanel* panel);
    APanel* FindToolPanel(const QByteArray& contentId) const;
    QList<QWidget*> RegisteredToolPanels() const;
    // The panel-frame factory of the dock factories; a plain one by default.
    void setPanelFrameFactory(std::shared_ptr<TPanelFrameFactory> factory);
    TPanelFrame* createPanelFrame(QWidget* parent, APanel* panel) const;

    // ---- services
    APanel* ShowToolPanel(const char* contentId, bool eyeCatcher);
    void HideToolPanel(const QByteArray& contentId);
    // 1 absent or hidden, 2 visible, 3 visible and active.
    int ToolPanelState(const QByteArray& contentId, int* dockState = nullptr);
    // The panel factory's tool window for the id (an existing one, or a new
    // one for a known key), null for any other panel or none.
    TToolWindow* FindToolWindow(const QByteArray& contentId);
    TPanelFrame* FloatPanel(QWidget* mainWindow, APanel* panel, QPoint position, bool animate);
    bool DockBack(APanel* panel, bool checkOnly);
    bool ToggleMaximize(ADockArea* area);
    bool IsAreaMaximized(ADockArea* area) const;
    APanel* RevealDockedToolPanel(TDockSite* site, const TContent& content, BEyeCatcher eyeCatcher);
    bool RestoreMaximizedInDockSite(TDockSite* site);
    void HidePanel(APanel* panel);
    void HideTabGroup(ATabGroup* group);
    const QList<QWidget*>& lastHiddenPanels() const { return m_lastHiddenPanels; }
    void LetUserSetDockLocation(TDockSpace* space, ADockable* dockable, EDockingMode mode, TDockSite* site,
                                EPickMode pickMode, const TFakePanelData* data);
    ADocker* activeDocker() const { return m_activeDocker.data(); }

    // ---- control windows (index 0 to 3)
    TControlWindow* ControlWindow(int index);
    TControlWindow* ShowControlWindow(int index);
    TControlWindow* ToggleControlWindow(int index);
    TControlWindow* existingControlWindow(int index) const;
    void DockToControlWindow(int index);
    void SetControlWindowNames(const QStringList& names);
    // For the control windows made from now on.
    const TControlWindowCommandBars& controlWindowCommandBars() const { return m_controlWindowCommandBars; }
    void setControlWindowCommandBars(const TControlWindowCommandBars& bars) { m_controlWindowCommandBars = bars; }
    const QStringList& controlWindowNames() const { return m_controlWindowNames; }
    const QStringList& defaultControlWindowNames() const { return m_defaultControlWindowNames; }
    QList<QWidget*> VisibleControlWindows() const;
    QList<QWidget*> DockWindows() const;
    QList<TDockSpace*> VisibleDockSpaces() const;
    const QList<TDockSpace*>& dockSpaces() const { return m_dockSpaces; }

    // ---- layouts
    void BeginBuildingLayout(bool maximize);
    void EndBuildingLayout();
    bool isBuildingLayout() const { return m_buildingLayout; }
    void ConfigureMainWindowsForDocumentType(int documentKind);

    void HiliteRect(const QRect& globalRect);
    QWidget* hiliteWidget() const { return m_hiliteWidget.get(); }

    // ---- placement mementos, by content key
    TPanelPlacementMemento PanelMemento(const QByteArray& contentKey) const;
    void StorePanelMemento(const QByteArray& contentKey, const TPanelPlacementMemento& memento);
    bool WasFloating(const QByteArray& contentKey) const;
    void SetWasFloating(const QByteArray& contentKey, bool floating);
    // The whole table, implicitly shared: a window-layout preset keeps a
    // copy without duplicating it, and puts its own back.
    const TPanelPlaceTable& panelPlaces() const { return m_panelMementos; }
    void setPanelPlaces(const TPanelPlaceTable& places) { m_panelMementos = places; }

    TDockSpace* FindDockSpace(const QByteArray& key) const;
    bool IsVisibleFloatingFrame(QWidget* widget) const;
    bool IsDockingDragActive() const { return !m_activeDocker.isNull(); }
    bool IsDockingWithOrientationChange(ADockable* dockable) const;
    int shownSlideOutFrames() const { return m_shownSlideOutFrames; }

    // ---- dock menus and commands
    // target, when given, names the widget the menu is for instead of the
    // parent.
    TMenu* CreateDockMenu(QWidget* parent, int kind, QWidget* target = nullptr);
    // Made visible and enabled; null for an unknown id.
    QAction* Command(int id);
    // As it is, for the tests and the menus.
    QAction* command(int id) const { return m_commands.value(id, nullptr); }
    QWidget* hotWidget() const { return m_hotWidget.data(); }
    QToolButton* CreateMaximizeButton(QWidget* parent);

    // The "AfterClosingTab" option (0 previous, 1 left, 2 right) for the
    // tab bars of the file tab areas below the main window.
    void SetFileTabSelectionBehavior(int option);

    void RememberBackstageFileTabArea();
    void RestoreBackstageFileTabArea();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signalUpdatedControlWindowNames();
    void signalVisibleAndFloating(TPanelFrame* frame);

public slots:
    void _SetTabOfIsolatedToolWindowsVisible(bool visible);
    void _SetTabOfSoloDocumentVisible(bool visible);
    void _BroadcastNewWindowTransparency();
    void _VisibleAndFloatingPanelFrame(TPanelFrame* frame);
    void _HiddenWhileFloatingPanelFrame(TPanelFrame* frame);
    void _DockToControlWindow1();
    void _DockToControlWindow2();
    void _DockToControlWindow3();
    void _DockToControlWindow4();
    void _DockStickerSelected(const TDockLocation& location);
    void _FinishedHilitingWidget();
    void _HiliteWidget(qreal value);
    void _DockMenuAboutToShow();
    void _AutoTransparency();
    void _MaximizeHotTabGroup();
    void _DockBack();
    void _Dock();
    void _SlideOutOnOneSide();
    void _FloatAlone();
    void _Close();
    void _HideCommands(bool checked);
    void _LastLayout();
    void _MainWindowDestroyed();
    void _AutoCaptionBar();

private:
    void installHooks();
    void prepareDockMenu(QMenu* menu);
    APanel* hotPanel() const;
    ATabGroup* hotTabGroup() const;
    TPanelFrame* hotFrame() const;
    void dissolveFrame(APanel* panel, TPanelFrame* frame);

    QPointer<QWidget> m_backstageFileTabArea;
    std::unique_ptr<QWidget> m_hiliteWidget;
    std::unique_ptr<QTimeLine> m_hiliteTimeLine;
    QPointer<ADocker> m_activeDocker;
    QList<TDockSpace*> m_dockSpaces;
    std::shared_ptr<TPanelFrameFactory> m_panelFrameFactory;
    QList<QWidget*> m_lastHiddenPanels;
    QHash<int, QAction*> m_commands;
    QPointer<QWidget> m_hotWidget;
    QHash<QObject*, QPointer<QWidget>> m_menuTargets;
    QPointer<QWidget> m_mainWindow;
    QPointer<TDockSite> m_mainDockSite;
    std::array<QPointer<TControlWindow>, kControlWindowCount> m_controlWindows;
    QHash<QByteArray, QPointer<QWidget>> m_toolPanels;
    QSet<TPanelFrame*> m_visibleFloatingFrames;
    TPanelPlaceTable m_panelMementos;
    std::shared_ptr<TDockLocation> m_currentTarget;
    ADockable* m_dockableBeingDocked = nullptr;
    QStringList m_controlWindowNames;
    QStringList m_defaultControlWindowNames;
    TControlWindowCommandBars m_controlWindowCommandBars;
    int m_shownSlideOutFrames = 0;
    int m_fileTabSelection = -1;
    bool m_buildingLayout = false;
};

// The process-wide window manager, null before it is made and after it died.
TWindowManager* GetWindowManager();

// The settings group "TWindowManager": the single-tab option of tool-window
// groups lives with the tab groups; these two with the dock sites.
struct TWindowManagerSettings
{
    bool animateSlideOutWindows = true;
    bool autoHideSlideWindows = false;
};
TWindowManagerSettings& WindowManagerSettings();

// Restoring a general window layout: the manager's bracket around it, with
// the main window's repaints held back.
class TScopedInitEnd_RestoreWindowLayout
{
public:
    explicit TScopedInitEnd_RestoreWindowLayout(bool maximize);
    ~TScopedInitEnd_RestoreWindowLayout();
    TScopedInitEnd_RestoreWindowLayout(const TScopedInitEnd_RestoreWindowLayout&) = delete;
    TScopedInitEnd_RestoreWindowLayout& operator=(const TScopedInitEnd_RestoreWindowLayout&) = delete;

private:
    struct TAntiFlicker;
    std::unique_ptr<TAntiFlicker> m_antiFlicker;
};
