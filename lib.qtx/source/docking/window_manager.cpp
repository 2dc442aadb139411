#include "lib.qtx/source/docking/window_manager.h"

#include "lib.qtx/source/docking/content_registry.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_site_hooks.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/docker.h"
#include "lib.qtx/source/docking/drag_support.h"
#include "lib.qtx/source/docking/edge_tab_bar.h"
#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/docking/panel_frame_hooks.h"
#include "lib.qtx/source/docking/tab_bar.h"
#include "lib.qtx/source/docking/tab_group.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "lib.qtx/source/docking/tool_window.h"
#include "lib.qtx/source/docking/window_manager_control_window.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/events/event_loop.h"
#include "foundation/logging/log_categories.h"
#include "foundation/logging/scoped_log.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/painting/painter_scopes.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/widgets/eye_catcher.h"
#include "lib.qtx/source/widgets/widget_fades.h"
#include "lib.qtx/source/widgets/widget_utilities.h"
#include "lib.qtx/source/widgets/window_activation.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimeLine>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

namespace {

TWindowManager* g_windowManager = nullptr;

// The commands in table order: id, text, icon, What's This.
struct TWindowManagerCommandRow
{
    int id;
    const char* text;
    const char* icon;
    const char* whatsThis;
};

constexpr const char* kWindowManagerDockWhatsThis =
    QT_TRANSLATE_NOOP("TWindowManager", "This command displays clickable buttons located where this window could be "
                                        "docked to.");
constexpr const char* kWindowManagerDockGroupWhatsThis =
    QT_TRANSLATE_NOOP("TWindowManager", "This command displays clickable buttons located where the whole tab group "
                                        "could be docked to.");

const TWindowManagerCommandRow kWindowManagerCommands[] = {
    {0, QT_TRANSLATE_NOOP("TWindowManager", "Maximize"), "maximize 16",
     QT_TRANSLATE_NOOP("TWindowManager", "Maximize the tab group over the whole workspace. You can also double-click "
                                         "on any of its tab.")},
    {1, QT_TRANSLATE_NOOP("TWindowManager", "Restore Size"), "maximize 16",
     QT_TRANSLATE_NOOP("TWindowManager", "Restore the window to its previous dock placement.")},
    {2, QT_TRANSLATE_NOOP("TWindowManager", "Dock to Last Place Again"), "undo 16",
     QT_TRANSLATE_NOOP("TWindowManager", "If this floating window was recently docked, use this command to re-dock "
                                         "it where it was.")},
    {3, QT_TRANSLATE_NOOP("TWindowManager", "Dock Elsewhere"), "dock 16", kWindowManagerDockWhatsThis},
    {4, QT_TRANSLATE_NOOP("TWindowManager", "Dock to Main Window"), "dock 16", kWindowManagerDockWhatsThis},
    {5, QT_TRANSLATE_NOOP("TWindowManager", "Dock Tab Group Elsewhere"), "dock 16", kWindowManagerDockGroupWhatsThis},
    {6, QT_TRANSLATE_NOOP("TWindowManager", "Dock Tab Group to Main Window"), "dock 16",
     kWindowManagerDockGroupWhatsThis},
    {7, QT_TRANSLATE_NOOP("TWindowManager", "Float Alone"), "float 16",
     QT_TRANSLATE_NOOP("TWindowManager", "Undock the window, so that it floats over the main window.")},
    {8, QT_TRANSLATE_NOOP("TWindowManager", "Hide Commands"), nullptr,
     QT_TRANSLATE_NOOP("TWindowManager", "Hides the commands. When the commands are hidden, you can right-click in "
                                         "the window to access a menu with the commands.")},
    {9, QT_TRANSLATE_NOOP("TWindowManager", "Hide"), "cancel 16",
     QT_TRANSLATE_NOOP("TWindowManager", "Once a tool window is hidden, you can make it visible from the main menu.")},
    {10, QT_TRANSLATE_NOOP("TWindowManager", "Hide All"), "cancel 16",
     QT_TRANSLATE_NOOP("TWindowManager", "Hide all windows in the tab group.")},
    {11, QT_TRANSLATE_NOOP("TWindowManager", "Auto Caption Bar"), nullptr,
     QT_TRANSLATE_NOOP("TWindowManager", "If this option is activated, the title bar gets hidden when the mouse "
                                         "cursor is not located over the window")},
    {13, QT_TRANSLATE_NOOP("TWindowManager", "Auto Hide on one side"), "dock 16", nullptr},
    {14, QT_TRANSLATE_NOOP("TWindowManager", "Auto Hide on another side"), "dock 16", nullptr},
    {15, QT_TRANSLATE_NOOP("TWindowManager", "Auto Transparency"), nullptr,
     QT_TRANSLATE_NOOP("TWindowManager", "If this option is activated, the window becomes semi-transparent when it "
                                         "is not active.")},
};

constexpr const char* kWindowManagerControlWindowWhatsThis =
    QT_TRANSLATE_NOOP("TWindowManager", "This command moves the tool window to the control window. If several dock "
                                        "locations are possible in the control window, clickable buttons are "
                                        "displayed.");

QString WindowManagerText(const char* text)
{
    return QCoreApplication::translate("TWindowManager", text);
}

template <typename T>
T* WindowManagerAncestor(QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* found = qobject_cast<T*>(widget))
            return found;
    }
    return nullptr;
}

// The dockable among the widget and its ancestors.
ADockable* WindowManagerEnclosingDockable(QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* dockable = dynamic_cast<ADockable*>(widget))
            return dockable;
    }
    return nullptr;
}

QWidget* WindowManagerWidgetOf(ADockable* dockable)
{
    return dockable ? dockable->dockWidget() : nullptr;
}

// Moves a window to the position and keeps it inside its screen's
// available area.
void WindowManagerMoveOnScreen(QWidget* window, const QPoint& position)
{
    window->move(position);
    const QRect bound = WidgetScreenAvailableGeometry(window);
    if (bound.isEmpty())
        return;
    const QRect fitted = FitRectInside(QRect(position, window->frameGeometry().size()), bound);
    if (fitted.topLeft() != position)
        window->move(fitted.topLeft());
}

bool WindowManagerControlWindowsEnabled()
{
    const auto& hook = WindowManagerHooks().controlWindowsEnabled;
    return hook && hook();
}

class TAutoSetting_TWindowManager final : public TAutoSetting
{
public:
    TAutoSetting_TWindowManager()
        : TAutoSetting(102, "TWindowManager", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        if (g_windowManager != nullptr)
            g_windowManager->CreateCommands();
        TWindowManagerSettings& values = WindowManagerSettings();
        TabOfIsolatedToolWindowsVisible() =
            reader.readBool(TabOfIsolatedToolWindowsVisible(), "IsTabOfIsolatedToolWindowsVisible3");
        values.animateSlideOutWindows = reader.readBool(values.animateSlideOutWindows, "animateSlideOutWindows3");
        values.autoHideSlideWindows = reader.readBool(values.autoHideSlideWindows, "autoHideSlideWindows");
    }

    void write(TArchiveSerializer& writer) override
    {
        const TWindowManagerSettings& values = WindowManagerSettings();
        writer.writeBool(TabOfIsolatedToolWindowsVisible(), "IsTabOfIsolatedToolWindowsVisible3");
        writer.writeBool(values.animateSlideOutWindows, "animateSlideOutWindows3");
        writer.writeBool(values.autoHideSlideWindows, "autoHideSlideWindows");
    }
};

TAutoSetting_TWindowManager gWindowManagerSettingsGroup;

} // namespace

TWindowManagerHooks& WindowManagerHooks()
{
    static TWindowManagerHooks hooks;
    return hooks;
}

TWindowManagerSettings& WindowManagerSettings()
{
    static TWindowManagerSettings settings;
    return settings;
}

TWindowManager* GetWindowManager()
{
    return g_windowManager;
}

// ---------------------------------------------------------------- docker

ADocker::ADocker(QObject* parent, TDockSpace* source, ADockable* dockable, EDockingMode mode, EPickMode pickMode)
    : QObject(parent)
    , m_source(source)
    , m_dockable(dockable)
    , m_mode(mode)
    , m_pickMode(pickMode)
{
    if (auto* panel = dynamic_cast<APanel*>(dockable)) {
        if (ATabGroup* group = panel->hostGroup()) {
            if (group->tg_numTabs() == 1) {
                m_dockable = group;
            } else {
                m_tabIndex = group->tg_indexOfPanel(panel);
                m_takenFromGroup = group->areaWidget();
                group->tg_removePanel(panel);
                panel->setHostGroup(nullptr);
            }
        }
    }
    if (auto* group = dynamic_cast<ATabGroup*>(m_dockable))
        group->areaWidget()->hide();
}

ADocker::~ADocker() = default;

void ADocker::restoreSource()
{
    if (auto* group = dynamic_cast<ATabGroup*>(m_dockable))
        group->areaWidget()->show();
    auto* panel = dynamic_cast<APanel*>(m_dockable);
    if (m_tabIndex < 0 || panel == nullptr || m_takenFromGroup.isNull())
        return;
    auto* group = dynamic_cast<ATabGroup*>(m_takenFromGroup.data());
    if (group == nullptr)
        return;
    const int index = group->tg_insertPanel(m_tabIndex, panel);
    if (TDockSpace* space = DockSpaceOf(m_takenFromGroup))
        space->adoptPanel(group, panel);
    else
        panel->setHostGroup(group);
    if (panel->dockWidget())
        panel->dockWidget()->show();
    group->tg_setCurrentIndex(index >= 0 ? index : m_tabIndex);
    m_tabIndex = -1;
}

// ---------------------------------------------------------------- manager

TWindowManager::TWindowManager(QObject* parent)
    : QObject(parent)
{
    g_windowManager = this;
    RegisterDockLocationMetaTypes();
    for (int i = 0; i < kControlWindowCount; ++i)
        m_defaultControlWindowNames.append(WindowManagerText(QT_TRANSLATE_NOOP("TWindowManager", "Control Window #%1"))
                                               .arg(i + 1));
    m_controlWindowNames = m_defaultControlWindowNames;
    installHooks();
}

TWindowManager::~TWindowManager()
{
    if (g_windowManager == this) {
        g_windowManager = nullptr;
        // The hooks answer neutrally again.
        DockSpaceHooks().registerDockSpace = nullptr;
        DockSpaceHooks().unregisterDockSpace = nullptr;
        DockSpaceHooks().isBuildingLayout = nullptr;
        DockSpaceHooks().isDragDocking = nullptr;
        DockSpaceHooks().storePanelMemento = nullptr;
        DockSiteHooks().createPanelFrame = nullptr;
        DockSiteHooks().animateSlideOutWindows = nullptr;
        DockSiteHooks().autoHideSlideWindows = nullptr;
        DockSiteHooks().shownSlideOutFrames = nullptr;
        DockSiteHooks().hiliteRect = nullptr;
        DockSiteHooks().mainDockSite = nullptr;
        PanelFrameHooks().registerFrame = nullptr;
        PanelFrameHooks().unregisterFrame = nullptr;
        PanelFrameHooks().setWasFloating = nullptr;
        PanelFrameHooks().createDockMenu = nullptr;
        PanelFrameHooks().isDockingDragActive = nullptr;
        PanelFrameHooks().dockAtRememberedLocation = nullptr;
        PanelFrameHooks().pickPanelLocation = nullptr;
        PanelFrameHooks().startPanelDrag = nullptr;
        TabGroupHooks().isAutoHidePanelSlidOut = nullptr;
        TabGroupHooks().dockMenu = nullptr;
        TabGroupHooks().floatPanel = nullptr;
        TabGroupHooks().toggleMaximized = nullptr;
        TabGroupHooks().chooseDockLocation = nullptr;
        GuiHooks().registerMainWindow = nullptr;
        GuiHooks().visibleSideWindows = nullptr;
        GuiHooks().cancelDockOperation = nullptr;
    }
    delete m_activeDocker.data();
}

void TWindowManager::installHooks()
{
    TDockSpaceHooks& space = DockSpaceHooks();
    space.registerDockSpace = [this](TDockSpace* dockSpace) { RegisterDockSpace(dockSpace); };
    space.unregisterDockSpace = [this](TDockSpace* dockSpace) { UnregisterDockSpace(dockSpace); };
    space.isBuildingLayout = [this] { return m_buildingLayout; };
    space.isDragDocking = [this] { return IsDockingDragActive(); };
    space.storePanelMemento = [this](const QByteArray& key, const TPanelPlacementMemento& memento) {
        StorePanelMemento(key, memento);
    };

    TDockSiteHooks& site = DockSiteHooks();
    site.createPanelFrame = [this](QWidget* parent, APanel* panel) { return createPanelFrame(parent, panel); };
    site.animateSlideOutWindows = [] { return WindowManagerSettings().animateSlideOutWindows; };
    site.autoHideSlideWindows = [] { return WindowManagerSettings().autoHideSlideWindows; };
    site.shownSlideOutFrames = [this] { return m_shownSlideOutFrames; };
    site.hiliteRect = [this](const QRect& rect) { HiliteRect(rect); };

    TPanelFrameHooks& frames = PanelFrameHooks();
    frames.registerFrame = [this](TPanelFrame* frame) { RegisterPanelFrame(frame); };
    frames.unregisterFrame = [this](TPanelFrame* frame) { UnregisterPanelFrame(frame); };
    frames.setWasFloating = [this](const QByteArray& key, bool floating) { SetWasFloating(key, floating); };
    frames.createDockMenu = [this](TPanelFrame* frame, int kind) -> QMenu* { return CreateDockMenu(frame, kind); };
    frames.isDockingDragActive = [this] { return IsDockingDragActive(); };
    frames.dockAtRememberedLocation = [this](APanel* panel) { return DockBack(panel, false); };
    frames.pickPanelLocation = [this](APanel* panel) {
        QWidget* widget = WindowManagerWidgetOf(panel);
        LetUserSetDockLocation(DockSpaceOf(widget), panel, kDockingAnywhere, nullptr, kPickByClick, nullptr);
    };
    // A slide-out frame sits in its dock space, the drag's source; a
    // floating one comes from none.
    frames.startPanelDrag = [this](APanel* panel, const TFakePanelData& data) {
        QWidget* widget = WindowManagerWidgetOf(panel);
        LetUserSetDockLocation(DockSpaceOf(widget), panel, kDockingAnywhere, nullptr, kPickByDrag, &data);
    };

    TTabGroupHooks& groups = TabGroupHooks();
    groups.isAutoHidePanelSlidOut = [this] { return m_shownSlideOutFrames > 0; };
    groups.dockMenu = [this](const QByteArray& kind, QWidget* target, QWidget* parent) -> QMenu* {
        const int menuKind = kind == "TabGroup" ? kMenuTabGroup : kMenuPanel;
        return CreateDockMenu(parent, menuKind, target);
    };
    groups.floatPanel = [this](APanel* panel) { FloatPanel(m_mainWindow, panel, QPoint(), true); };
    groups.toggleMaximized = [this](TTabGroup* group) { ToggleMaximize(group); };
    groups.chooseDockLocation = [this](APanel* panel, TTabBar* tabBar, const TDragImage& image,
                                       const QPoint& offset) {
        TFakePanelData data;
        data.preview = image.pixmap;
        data.offset = offset;
        data.startPoint = QCursor::pos();
        data.sourceWidget = nullptr;
        data.distanceThreshold = true;
        LetUserSetDockLocation(DockSpaceOf(tabBar), panel, kDockingAnywhere, nullptr, kPickByDrag, &data);
    };

    // The application's main window announces itself before it has a site.
    TGuiHooks& application = GuiHooks();
    application.registerMainWindow = [this](QWidget* window) { SetMainWindow(window, nullptr); };
    application.visibleSideWindows = [this] { return VisibleControlWindows(); };
    application.cancelDockOperation = [this] {
        ADocker* docker = m_activeDocker.data();
        if (docker == nullptr)
            return false;
        m_activeDocker = nullptr;
        docker->Finish();
        docker->restoreSource();
        docker->deleteLater();
        return true;
    };
}

void TWindowManager::CreateCommands()
{
    if (!m_commands.isEmpty())
        return;
    const auto add = [this](int id, const QString& text, const char* icon, const char* whatsThis) {
        auto* action = new TAction(icon ? GetNamedIcon(icon) : QIcon(), text, this);
        action->setData(id);
        if (whatsThis)
            action->setWhatsThis(WindowManagerText(whatsThis));
        m_commands.insert(id, action);
        return action;
    };
    for (const TWindowManagerCommandRow& row : kWindowManagerCommands) {
        QAction* action = add(row.id, WindowManagerText(row.text), row.icon, row.whatsThis);
        switch (row.id) {
        case kCmdMaximize:
        case kCmdRestoreSize:
            connect(action, &QAction::triggered, this, &TWindowManager::_MaximizeHotTabGroup);
            break;
        case kCmdDockBack:
            connect(action, &QAction::triggered, this, &TWindowManager::_DockBack);
            break;
        case kCmdDockElsewhere:
        case kCmdDockToMainWindow:
        case kCmdDockGroupElsewhere:
        case kCmdDockGroupToMainWindow:
            connect(action, &QAction::triggered, this, &TWindowManager::_Dock);
            break;
        case kCmdFloatAlone:
            connect(action, &QAction::triggered, this, &TWindowManager::_FloatAlone);
            break;
        case kCmdHideCommands:
            action->setCheckable(true);
            connect(action, &QAction::triggered, this, &TWindowManager::_HideCommands);
            break;
        case kCmdHide:
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
            connect(action, &QAction::triggered, this, &TWindowManager::_Close);
            break;
        case kCmdHideAll:
            connect(action, &QAction::triggered, this, &TWindowManager::_Close);
            break;
        case kCmdAutoCaptionBar:
            action->setCheckable(true);
            connect(action, &QAction::triggered, this, &TWindowManager::_AutoCaptionBar);
            break;
        case kCmdAutoHideOneSide:
        case kCmdAutoHideOtherSide:
            connect(action, &QAction::triggered, this, &TWindowManager::_SlideOutOnOneSide);
            break;
        case kCmdAutoTransparency:
            action->setCheckable(true);
            connect(action, &QAction::triggered, this, &TWindowManager::_AutoTransparency);
            break;
        default:
            break;
        }
    }
    void (TWindowManager::*const controlSlots[kControlWindowCount])() = {
        &TWindowManager::_DockToControlWindow1, &TWindowManager::_DockToControlWindow2,
        &TWindowManager::_DockToControlWindow3, &TWindowManager::_DockToControlWindow4};
    for (int i = 0; i < kControlWindowCount; ++i) {
        QAction* action =
            add(kCmdControlWindow1 + i, m_controlWindowNames.value(i), nullptr, kWindowManagerControlWindowWhatsThis);
        connect(action, &QAction::triggered, this, controlSlots[i]);
    }
}

// ---------------------------------------------------------------- registration

void TWindowManager::RegisterDockSpace(TDockSpace* space)
{
    if (space != nullptr && !m_dockSpaces.contains(space))
        m_dockSpaces.append(space);
}

void TWindowManager::UnregisterDockSpace(TDockSpace* space)
{
    m_dockSpaces.removeAll(space);
}

void TWindowManager::RegisterPanelFrame(TPanelFrame* frame)
{
    if (frame == nullptr)
        return;
    connect(frame, &TPanelFrame::signalVisibleAndFloating, this, &TWindowManager::_VisibleAndFloatingPanelFrame,
            Qt::UniqueConnection);
    connect(frame, &TPanelFrame::signalClosedWhileFloating, this, &TWindowManager::_HiddenWhileFloatingPanelFrame,
            Qt::UniqueConnection);
    frame->installEventFilter(this);
}

void TWindowManager::UnregisterPanelFrame(TPanelFrame* frame)
{
    m_visibleFloatingFrames.remove(frame);
    // A shown slide-out frame that dies takes its count with it.
    if (frame != nullptr && frame->property("_wm_counted").toBool() && m_shownSlideOutFrames > 0)
        --m_shownSlideOutFrames;
}

void TWindowManager::SetMainWindow(QWidget* mainWindow, TDockSite* mainSite)
{
    if (m_mainWindow)
        disconnect(m_mainWindow, &QObject::destroyed, this, &TWindowManager::_MainWindowDestroyed);
    m_mainWindow = mainWindow;
    m_mainDockSite = mainSite;
    if (mainWindow)
        connect(mainWindow, &QObject::destroyed, this, &TWindowManager::_MainWindowDestroyed);
    DockSiteHooks().mainDockSite = [this] { return mainDockSite(); };
}

TDockSite* TWindowManager::mainDockSite() const
{
    if (m_mainDockSite.isNull() && m_mainWindow)
        return TDockSite::siteOfWindow(m_mainWindow);
    return m_mainDockSite.data();
}

void TWindowManager::RegisterToolPanel(const QByteArray& contentId, APanel* panel)
{
    m_toolPanels.insert(contentId, WindowManagerWidgetOf(panel));
}

APanel* TWindowManager::FindToolPanel(const QByteArray& contentId) const
{
    return dynamic_cast<APanel*>(m_toolPanels.value(contentId).data());
}

QList<QWidget*> TWindowManager::RegisteredToolPanels() const
{
    QList<QWidget*> result;
    for (const QPointer<QWidget>& widget : m_toolPanels) {
        if (widget)
            result.append(widget);
    }
    return result;
}

void TWindowManager::setPanelFrameFactory(std::shared_ptr<TPanelFrameFactory> factory)
{
    m_panelFrameFactory = std::move(factory);
}

TPanelFrame* TWindowManager::createPanelFrame(QWidget* parent, APanel* panel) const
{
    if (m_panelFrameFactory)
        return m_panelFrameFactory->create(parent, panel);
    return TPanelFrameFactory().create(parent, panel);
}

// ---------------------------------------------------------------- tool panels

APanel* TWindowManager::RevealDockedToolPanel(TDockSite* site, const TContent& content, BEyeCatcher eyeCatcher)
{
    if (site == nullptr)
        return nullptr;
    if (RestoreMaximizedInDockSite(site))
        PumpEventLoop("APanel *__cdecl TWindowManager::RevealDockedToolPanel(class TDockSite *,const class TContent &,"
                      "bool,class TStrongBool<struct BEyeCatcher_tag>)",
                      5);
    const QByteArray& key = content.id.key;
    if (APanel* panel = site->slidePanel(key, true, true))
        return panel;
    return site->revealPanel(key, eyeCatcher.value());
}

APanel* TWindowManager::ShowToolPanel(const char* contentId, bool eyeCatcher)
{
    const QByteArray key(contentId);
    TContent content = FindRegisteredContentKey(key);
    if (content.isEmpty())
        content = TContent(TContentId(QList<QByteArray>(), key), QByteArray());
    for (int i = 0; i < kControlWindowCount; ++i) {
        TControlWindow* window = m_controlWindows[i].data();
        if (window == nullptr)
            continue;
        if (APanel* panel = RevealDockedToolPanel(window->dockSite(), content, BEyeCatcher(eyeCatcher)))
            return panel;
    }
    if (TDockSite* site = mainDockSite()) {
        APanel* hidden = site->autoHiddenPanel(key);
        if (hidden && hidden->dockWidget() && hidden->dockWidget()->isVisible())
            return hidden;
        if (APanel* panel = RevealDockedToolPanel(site, content, BEyeCatcher(eyeCatcher)))
            return panel;
    }
    const auto& create = DockSpaceHooks().createPanel;
    bool pending = false;
    APanel* panel = create ? create(content, pending) : nullptr;
    if (panel == nullptr || panel->dockWidget() == nullptr)
        return nullptr;
    if (WasFloating(key) || !DockBack(panel, false)) {
        if (TPanelFrame* frame = FloatPanel(m_mainWindow, panel, QPoint(), true)) {
            BringWindowToFront(frame, true);
            if (eyeCatcher)
                FlashWidget(frame, false, 500);
        }
    }
    return panel;
}

void TWindowManager::HideToolPanel(const QByteArray& contentId)
{
    if (APanel* panel = FindToolPanel(contentId))
        HidePanel(panel);
}

namespace {

// The panel factory's panel for a content id: an existing one, or one made
// for a known key.
APanel* WindowManagerPanelForContent(const QByteArray& contentId)
{
    const auto& create = DockSpaceHooks().createPanel;
    bool pending = false;
    TContent content = FindRegisteredContentKey(contentId);
    if (content.isEmpty())
        content = TContent(TContentId(QList<QByteArray>(), contentId), QByteArray());
    return create ? create(content, pending) : nullptr;
}

} // namespace

int TWindowManager::ToolPanelState(const QByteArray& contentId, int* dockState)
{
    APanel* panel = WindowManagerPanelForContent(contentId);
    QWidget* widget = WindowManagerWidgetOf(panel);
    if (dockState)
        *dockState = widget ? panel->dockState() : 0;
    if (widget == nullptr || !widget->isVisible())
        return 1;
    const bool activeFloating = panel->dockState() == 3 && widget->window() == QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    const bool focused = focus && (focus == widget || widget->isAncestorOf(focus));
    return activeFloating || focused ? 3 : 2;
}

TToolWindow* TWindowManager::FindToolWindow(const QByteArray& contentId)
{
    return dynamic_cast<TToolWindow*>(WindowManagerPanelForContent(contentId));
}

// ---------------------------------------------------------------- floating

TPanelFrame* TWindowManager::FloatPanel(QWidget* mainWindow, APanel* panel, QPoint position, bool animate)
{
    QWidget* widget = WindowManagerWidgetOf(panel);
    if (widget == nullptr)
        return nullptr;
    const bool positionGiven = !position.isNull();

    if (TPanelFrame* frame = PanelFrameOf(widget)) {
        if (frame->isWindow())
            return nullptr;
        const QPoint current = frame->mapToGlobal(QPoint(0, 0));
        auto* site = WindowManagerAncestor<TDockSite>(frame);
        const int side = site ? site->removeFromEdge(panel, 0) : -1;
        frame->setFoldButtonAllowed(true);
        frame->setFloating(true);
        QPoint target;
        if (positionGiven) {
            target = position - QPoint(2, 19);
        } else {
            static const QPoint offsets[4] = {QPoint(20, 20), QPoint(-20, 20), QPoint(20, 20), QPoint(20, -20)};
            target = current + (side >= 0 && side < 4 ? offsets[side] : QPoint());
        }
        WindowManagerMoveOnScreen(frame, target);
        frame->show();
        BringWindowToFront(frame, true);
        return frame;
    }

    QPoint start(100, 100);
    const QSize panelSize = widget->size();
    if (TDockSpace* space = panel->hostGroup() ? DockSpaceOf(widget) : nullptr) {
        start = widget->mapToGlobal(QPoint(0, 0)) + QPoint(20, 20);
        space->undock(panel, 1, false);
        space->fixStretchFactors();
        if (const auto& update = DockSpaceHooks().updateSiteMargins)
            update(space);
        CloseControlWindowIfEmpty(space);
    }
    if (positionGiven)
        start = position;

    TPanelFrame* frame = qobject_cast<TPanelFrame*>(widget);
    if (frame == nullptr)
        frame = createPanelFrame(mainWindow, panel);
    if (frame == nullptr)
        return nullptr;
    frame->resize(panelSize);
    frame->setFoldButtonAllowed(true);
    frame->setFloating(true);
    if (positionGiven) {
        // The panel's content, not the frame's caption, lands at the position.
        if (frame->layout())
            frame->layout()->activate();
        start += frame->pos() - widget->mapToGlobal(QPoint(0, 0)) + QPoint(0, 4);
        frame->setRestoreSizeOnShow(true);
    } else {
        frame->setRestoreGeometryOnShow(true);
    }
    WindowManagerMoveOnScreen(frame, start);
    if (animate)
        FadeWidget(frame, 0.0f, 1.0f, 600);
    else
        frame->show();
    BringWindowToFront(frame, true);
    return frame;
}

void TWindowManager::dissolveFrame(APanel* panel, TPanelFrame* frame)
{
    if (frame == nullptr || panel == nullptr)
        return;
    if (frame->isWindow()) {
        frame->saveFloatingMemento();
    } else if (auto* site = WindowManagerAncestor<TDockSite>(frame)) {
        site->removeFromEdge(panel, 0);
    }
    panel->dockWidget()->setParent(nullptr);
    m_visibleFloatingFrames.remove(frame);
    delete frame;
}

// ---------------------------------------------------------------- docking back

bool TWindowManager::DockBack(APanel* panel, bool checkOnly)
{
    QWidget* widget = WindowManagerWidgetOf(panel);
    if (widget == nullptr)
        return false;
    const TPanelPlacementMemento memento = PanelMemento(panel->contentId().key);
    TDockSpace* space = FindDockSpace(memento.dockSpaceKey);
    if (space == nullptr)
        return false;

    const bool horizontal = memento.splitterOrientation == 1;
    TDockLocation location;
    bool withSizes = false;
    const auto find = [space](const QByteArray& key) { return key.isEmpty() ? nullptr : space->findArea(key); };
    if (ATabGroup* group = memento.tabGroupKey.isEmpty() ? nullptr : space->findTabGroup(memento.tabGroupKey)) {
        location = TDockLocation(group, TDockPlace(QByteArray(), memento.tabIndex));
    } else if (ASplitter* splitter =
                   memento.splitterKey.isEmpty() ? nullptr : space->findSplitter(memento.splitterKey)) {
        location = TDockLocation(splitter, horizontal ? kDockLeft : kDockTop, memento.indexInSplitter);
        withSizes = true;
    } else if (ADockArea* previous = find(memento.previousSiblingKey)) {
        location = TDockLocation(previous, horizontal ? kDockRight : kDockBottom, -1);
        withSizes = true;
    } else if (ADockArea* next = find(memento.nextSiblingKey)) {
        location = TDockLocation(next, horizontal ? kDockLeft : kDockTop, -1);
        withSizes = true;
    } else {
        if (space->topWidget() != nullptr || qobject_cast<TControlWindow*>(space->window()) == nullptr)
            return false;
        location = TDockLocation(space, kDockIntoGroup, -1);
    }
    if (checkOnly)
        return true;

    if (location.target == nullptr || location.target->areaWidget() == nullptr)
        location = TDockLocation(space, kDockIntoGroup, -1);
    dissolveFrame(panel, PanelFrameOf(widget));
    const QList<int>& sizes = memento.splitterSizes;
    space->dock(panel, location, nullptr, withSizes && !sizes.isEmpty() ? &sizes : nullptr);
    space->fixStretchFactors();
    if (const auto& update = DockSpaceHooks().updateSiteMargins)
        update(space);
    BringWindowToFront(space->window(), false);
    FlashWidget(widget, false, 500);
    return true;
}

// ---------------------------------------------------------------- maximizing

bool TWindowManager::IsAreaMaximized(ADockArea* area) const
{
    QWidget* widget = area ? area->areaWidget() : nullptr;
    if (widget == nullptr || widget->isHidden())
        return false;
    TDockSpace* space = DockSpaceOf(widget->parentWidget());
    if (space == nullptr)
        return false;
    for (ATabGroup* group : space->tabGroups()) {
        if (group->areaWidget() && group->areaWidget()->isHidden())
            return true;
    }
    ACenter* center = space->center();
    if (center == nullptr || center == area)
        return false;
    return center->areaWidget() && center->areaWidget()->isHidden();
}

bool TWindowManager::ToggleMaximize(ADockArea* area)
{
    QWidget* widget = area ? area->areaWidget() : nullptr;
    TDockSpace* space = widget ? DockSpaceOf(widget->parentWidget()) : nullptr;
    if (space == nullptr)
        return false;
    const TScopedUpdatesDisabled noUpdates(widget->window());

    const bool show = IsAreaMaximized(area);
    int changed = 0;
    const auto setShown = [&](QWidget* other) {
        if (other == nullptr || other->isHidden() != show)
            return;
        other->setVisible(show);
        ++changed;
    };
    ACenter* center = space->center();
    if (center && center != area)
        setShown(center->areaWidget());
    for (QSplitter* splitter : space->findChildren<QSplitter*>()) {
        if (DockSpaceOf(splitter) == space && dynamic_cast<ASplitter*>(splitter) && !splitter->isAncestorOf(widget))
            setShown(splitter);
    }
    for (ATabGroup* group : space->tabGroups()) {
        if (group != area)
            setShown(group->areaWidget());
    }

    if (changed == 0) {
        const auto& editAreaOf = WindowManagerHooks().editArea;
        ACenter* editArea = editAreaOf && m_mainWindow ? editAreaOf(m_mainWindow) : nullptr;
        if (editArea && editArea != area && editArea->areaWidget()
            && editArea->areaWidget()->isAncestorOf(widget))
            return ToggleMaximize(editArea);
    }

    return !show;
}

bool TWindowManager::RestoreMaximizedInDockSite(TDockSite* site)
{
    TDockSpace* space = site ? site->dockSpace() : nullptr;
    if (space == nullptr)
        return false;
    if (ACenter* center = space->center(); center && IsAreaMaximized(center)) {
        ToggleMaximize(center);
        return true;
    }
    for (ATabGroup* group : space->tabGroups()) {
        if (IsAreaMaximized(group)) {
            ToggleMaximize(group);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- hiding

void TWindowManager::HidePanel(APanel* panel)
{
    QWidget* widget = WindowManagerWidgetOf(panel);
    if (widget == nullptr)
        return;
    if (TPanelFrame* frame = PanelFrameOf(widget)) {
        if (frame->isWindow())
            frame->close();
        else
            frame->hide();
        return;
    }
    if (TDockSpace* space = DockSpaceOf(widget))
        m_lastHiddenPanels = space->undock(panel, 1, false);
}

void TWindowManager::HideTabGroup(ATabGroup* group)
{
    QWidget* widget = group ? group->areaWidget() : nullptr;
    if (TDockSpace* space = widget ? DockSpaceOf(widget->parentWidget()) : nullptr)
        m_lastHiddenPanels = space->undock(group, 1, false);
}

// ---------------------------------------------------------------- choosing a place

void TWindowManager::LetUserSetDockLocation(TDockSpace* space, ADockable* dockable, EDockingMode mode,
                                            TDockSite* site, EPickMode pickMode, const TFakePanelData* data)
{
    if (m_activeDocker) {
        // A second request cancels the first.
        ADocker* docker = m_activeDocker.data();
        m_activeDocker = nullptr;
        docker->Finish();
        docker->restoreSource();
        delete docker;
        return;
    }
    if (dockable == nullptr)
        return;
    // A hook replaces the docking controller (tests); by default it is the real one.
    const auto& create = WindowManagerHooks().createDocker;
    ADocker* docker = create ? create(this, space, dockable, mode, pickMode, data)
                             : new TDocker(this, space, dockable, mode, pickMode, data);
    if (docker == nullptr)
        return;
    m_activeDocker = docker;
    connect(docker, &ADocker::signalWantTerminate, this, &TWindowManager::_DockStickerSelected, Qt::QueuedConnection);
    {
        const TScopedLogMarker scope(LogFlow(),
                                     "void __cdecl TWindowManager::LetUserSetDockLocation(class TDockSpace *,class "
                                     "ADockable *,enum EDockingMode,class TDockSite *,enum EPickMode,const struct "
                                     "TFakePanelData *)");
        PumpEventLoop("void __cdecl TWindowManager::LetUserSetDockLocation", 1);
    }
    if (!m_activeDocker)
        return;
    QList<TDockSpace*> spaces;
    if (site != nullptr) {
        spaces.append(site->dockSpace());
    } else {
        spaces = VisibleDockSpaces();
    }
    docker->Start(spaces);
}

void TWindowManager::_DockStickerSelected(const TDockLocation& location)
{
    if (m_activeDocker.isNull())
        return;
    ADocker* docker = m_activeDocker.data();
    docker->Finish();
    m_activeDocker = nullptr;
    // The docker goes when this returns, whatever happens here.
    const std::unique_ptr<ADocker> ending(docker);
    ADockable* dockable = docker->dockable();
    QWidget* dockWidget = WindowManagerWidgetOf(dockable);
    if (dockWidget == nullptr)
        return;

    if (location.target != nullptr) {
        auto* panel = dynamic_cast<APanel*>(dockable);
        if (TPanelFrame* frame = panel ? PanelFrameOf(dockWidget) : nullptr) {
            TDockSpace* targetSpace = location.dockSpace();
            auto* targetSite = targetSpace ? qobject_cast<TDockSite*>(targetSpace->parentWidget()) : nullptr;
            auto* site = WindowManagerAncestor<TDockSite>(frame);
            if (!frame->isWindow()) {
                if (location.slideOut && site && site == targetSite && site->edgeSideOf(panel) == location.position)
                    return; // already there
                if (site)
                    site->removeFromEdge(panel, 0);
            }
            if (location.slideOut) {
                frame->setFolded(false);
                frame->setFloating(false);
                if (targetSite)
                    targetSite->autoHidePanel(panel, -1, int(location.position), true);
                return;
            }
            dockWidget->setParent(nullptr);
            m_visibleFloatingFrames.remove(frame);
            delete frame;
        }

        QList<APanel*> moved;
        if (auto* group = dynamic_cast<ATabGroup*>(dockable))
            moved = group->panelList();
        else if (panel)
            moved.append(panel);

        m_currentTarget = std::make_shared<TDockLocation>(location);
        m_dockableBeingDocked = dockable;
        if (auto* group = dynamic_cast<ATabGroup*>(dockable); group && group->tg_numTabs() == 1)
            m_dockableBeingDocked = group->tg_panelAt(0);

        auto* turning = dynamic_cast<TToolWindow*>(m_dockableBeingDocked);
        if (!location.slideOut && turning && IsDockingWithOrientationChange(turning)) {
            const int mode = turning->contentMode();
            turning->setContentMode(mode == 0 ? 1 : mode == 1 ? 0 : 2);
        }

        if (TDockSpace* target = MoveDockable(docker->sourceSpace(), dockable, location, 0, location.slideOut)) {
            // The docker hid a group it took whole; docked whole, it shows again.
            auto* movedGroup = dynamic_cast<ATabGroup*>(dockable);
            if (!location.slideOut && movedGroup && DockSpaceOf(dockWidget->parentWidget()) != nullptr)
                dockWidget->show();
            if (!location.slideOut) {
                for (APanel* each : std::as_const(moved))
                    each->placementChanged();
            }
            BringWindowToFront(target->window(), false);
        }
        m_currentTarget.reset();
        m_dockableBeingDocked = nullptr;
        return;
    }

    if (location.floatPosition.isNull())
        return; // cancelled
    auto* panel = dynamic_cast<APanel*>(dockable);
    if (auto* group = dynamic_cast<ATabGroup*>(dockable))
        panel = group->tg_numTabs() > 0 ? group->tg_panelAt(0) : nullptr;
    QWidget* panelWidget = WindowManagerWidgetOf(panel);
    if (panelWidget == nullptr)
        return;
    TPanelFrame* frame = PanelFrameOf(panelWidget);
    if (frame && frame->isWindow()) {
        frame->move(frame->pos() + location.floatPosition - panelWidget->mapToGlobal(QPoint(0, 0)));
        BringWindowToFront(frame, true);
        return;
    }
    FloatPanel(m_mainWindow, panel, location.floatPosition, false);
}

bool TWindowManager::IsDockingWithOrientationChange(ADockable* dockable) const
{
    if (dockable == nullptr || dockable != m_dockableBeingDocked || !m_currentTarget)
        return false;
    TDockSpace* space = m_currentTarget->dockSpace();
    auto* content = dynamic_cast<AContent*>(dockable);
    if (space == nullptr || content == nullptr)
        return false;
    return space->preferredOrientation(*m_currentTarget, dockable) != content->contentMode();
}

// ---------------------------------------------------------------- control windows

TControlWindow* TWindowManager::existingControlWindow(int index) const
{
    return index >= 0 && index < kControlWindowCount ? m_controlWindows[index].data() : nullptr;
}

TControlWindow* TWindowManager::ControlWindow(int index)
{
    if (index < 0 || index >= kControlWindowCount)
        return nullptr;
    if (m_controlWindows[index].isNull()) {
        auto* window = new TControlWindow(m_mainWindow, index, m_controlWindowCommandBars, mainDockSite());
        m_controlWindows[index] = window;
    }
    return m_controlWindows[index].data();
}

TControlWindow* TWindowManager::ShowControlWindow(int index)
{
    TControlWindow* window = ControlWindow(index);
    if (window)
        BringWindowToFront(window, true);
    return window;
}

TControlWindow* TWindowManager::ToggleControlWindow(int index)
{
    TControlWindow* window = existingControlWindow(index);
    if (window && window->isVisible()) {
        window->hide();
        return nullptr;
    }
    return ShowControlWindow(index);
}

void TWindowManager::DockToControlWindow(int index)
{
    ADockable* dockable = hotTabGroup();
    if (dockable == nullptr)
        dockable = hotPanel();
    QWidget* widget = WindowManagerWidgetOf(dockable);
    TControlWindow* window = widget ? ShowControlWindow(index) : nullptr;
    if (window == nullptr)
        return;
    TDockSpace* target = window->dockSite()->dockSpace();
    if (target->topWidget() != nullptr) {
        LetUserSetDockLocation(DockSpaceOf(widget->parentWidget()), dockable, kDockingAnywhere, window->dockSite(),
                               kPickByClick, nullptr);
        return;
    }
    auto* panel = dynamic_cast<APanel*>(dockable);
    TPanelFrame* frame = panel ? PanelFrameOf(widget) : nullptr;
    TDockSpace* source = frame ? nullptr : DockSpaceOf(widget->parentWidget());
    if (frame) {
        if (frame->isWindow()) {
            frame->saveFloatingMemento();
            widget->setParent(nullptr);
            m_visibleFloatingFrames.remove(frame);
            delete frame;
        } else {
            auto* site = WindowManagerAncestor<TDockSite>(frame);
            if (site)
                site->removeFromEdge(panel, 1);
            else
                widget->setParent(nullptr);
        }
    }
    MoveDockable(source, dockable, TDockLocation(target, kDockIntoGroup, -1), panel ? 1 : 0, false);
    if (source)
        CloseControlWindowIfEmpty(source);
}

void TWindowManager::SetControlWindowNames(const QStringList& names)
{
    QStringList result;
    for (const QString& name : names) {
        if (result.size() == kControlWindowCount)
            break;
        if (!name.trimmed().isEmpty())
            result.append(name);
    }
    while (result.size() < kControlWindowCount)
        result.append(m_defaultControlWindowNames.value(result.size()));
    m_controlWindowNames = result;
    for (int i = 0; i < kControlWindowCount; ++i) {
        if (TControlWindow* window = m_controlWindows[i].data())
            window->setWindowTitle(result[i]);
        if (QAction* action = m_commands.value(kCmdControlWindow1 + i, nullptr))
            action->setText(result[i]);
    }
    emit signalUpdatedControlWindowNames();
}

QList<QWidget*> TWindowManager::VisibleControlWindows() const
{
    QList<QWidget*> result;
    for (const QPointer<TControlWindow>& window : m_controlWindows) {
        if (window && window->isVisible())
            result.append(window);
    }
    return result;
}

QList<QWidget*> TWindowManager::DockWindows() const
{
    QList<QWidget*> result;
    if (m_mainWindow)
        result.append(m_mainWindow);
    for (const QPointer<TControlWindow>& window : m_controlWindows) {
        if (window)
            result.append(window);
    }
    return result;
}

QList<TDockSpace*> TWindowManager::VisibleDockSpaces() const
{
    QList<TDockSpace*> result;
    for (TDockSpace* space : m_dockSpaces) {
        if (space->isVisible())
            result.append(space);
    }
    return result;
}

// ---------------------------------------------------------------- layouts

void TWindowManager::BeginBuildingLayout(bool maximize)
{
    if (auto* application = qobject_cast<TGuiApplication*>(QCoreApplication::instance()))
        application->notifyGeneralWindowLayout(false);
    m_buildingLayout = true;
    m_panelMementos.clear();
    if (maximize && m_mainWindow) {
        m_mainWindow->showMaximized();
        PumpEventLoop("void __cdecl TWindowManager::BeginBuildingLayout(bool)", 1);
    }
    const auto clear = [](QWidget* window, TDockSite* site) {
        if (const auto& hook = WindowManagerHooks().clearDockLayout)
            hook(window);
        else if (auto* workspace = qobject_cast<TWorkspace*>(window))
            workspace->wk_clearDockLayout(); // keeps the centre for the rebuild
        else if (site)
            site->dockSpace()->clear();
    };
    if (m_mainWindow)
        clear(m_mainWindow, mainDockSite());
    for (const QPointer<TControlWindow>& window : m_controlWindows) {
        if (window.isNull())
            continue;
        clear(window, window->dockSite());
        window->hide();
    }
    if (m_mainWindow) {
        for (TPanelFrame* frame : m_mainWindow->findChildren<TPanelFrame*>()) {
            frame->hide();
            if (APanel* panel = frame->panel(); panel && panel->dockWidget())
                panel->dockWidget()->setParent(nullptr);
            delete frame;
        }
    }
    m_visibleFloatingFrames.clear();
}

void TWindowManager::EndBuildingLayout()
{
    if (mainDockSite())
        mainDockSite()->dockSpace()->fixStretchFactors();
    m_buildingLayout = false;
    if (const auto& finished = WindowManagerHooks().layoutFinished; finished && m_mainWindow)
        finished(m_mainWindow);
    const auto& kind = WindowManagerHooks().activeDocumentKind;
    ConfigureMainWindowsForDocumentType(kind ? kind() : 0);
    if (auto* application = qobject_cast<TGuiApplication*>(QCoreApplication::instance()))
        application->notifyGeneralWindowLayout(true);
    const auto& hidden = WindowManagerHooks().keepMainWindowHidden;
    if (m_mainWindow && !(hidden && hidden()))
        DelayedCall(m_mainWindow, "_ActActivateWindow", 1);
}

void TWindowManager::ConfigureMainWindowsForDocumentType(int documentKind)
{
    const auto& apply = WindowManagerHooks().applyDocumentContext;
    if (!apply)
        return;
    if (m_mainWindow)
        apply(m_mainWindow, documentKind);
    for (const QPointer<TControlWindow>& window : m_controlWindows) {
        if (window)
            apply(window, documentKind);
    }
}

struct TScopedInitEnd_RestoreWindowLayout::TAntiFlicker
{
    TScopedAntiFlicker scope;
};

TScopedInitEnd_RestoreWindowLayout::TScopedInitEnd_RestoreWindowLayout(bool maximize)
{
    const TScopedLogLine step(&LogStartup(),
                              "__cdecl TScopedInitEnd_RestoreWindowLayout::TScopedInitEnd_RestoreWindowLayout(bool)");
    PumpEventLoop("__cdecl TScopedInitEnd_RestoreWindowLayout::TScopedInitEnd_RestoreWindowLayout(bool)", 1);
    m_antiFlicker = std::make_unique<TAntiFlicker>();
    if (TWindowManager* manager = GetWindowManager())
        manager->BeginBuildingLayout(maximize);
}

TScopedInitEnd_RestoreWindowLayout::~TScopedInitEnd_RestoreWindowLayout()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->EndBuildingLayout();
    m_antiFlicker.reset();
}

// ---------------------------------------------------------------- highlight

void TWindowManager::HiliteRect(const QRect& globalRect)
{
    if (!m_hiliteTimeLine) {
        m_hiliteTimeLine = std::make_unique<QTimeLine>(1000);
        m_hiliteTimeLine->setFrameRange(0, 100);
        m_hiliteTimeLine->setEasingCurve(QEasingCurve::Linear);
        m_hiliteTimeLine->setUpdateInterval(40);
        connect(m_hiliteTimeLine.get(), &QTimeLine::finished, this, &TWindowManager::_FinishedHilitingWidget);
        connect(m_hiliteTimeLine.get(), &QTimeLine::valueChanged, this, &TWindowManager::_HiliteWidget);
    }
    if (!m_hiliteWidget) {
        m_hiliteWidget = std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_hiliteWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_hiliteWidget->setAutoFillBackground(true);
        m_hiliteWidget->setWindowOpacity(0.3);
        QPalette palette = m_hiliteWidget->palette();
        palette.setColor(QPalette::Window, Qt::blue);
        m_hiliteWidget->setPalette(palette);
    }
    m_hiliteTimeLine->stop();
    m_hiliteTimeLine->setDuration(1000);
    m_hiliteTimeLine->start();
    m_hiliteWidget->setGeometry(globalRect);
    m_hiliteWidget->show();
}

void TWindowManager::_HiliteWidget(qreal value)
{
    if (m_hiliteWidget)
        m_hiliteWidget->setVisible(qRound(10 * value) % 2 == 0);
}

void TWindowManager::_FinishedHilitingWidget()
{
    if (m_hiliteWidget)
        m_hiliteWidget->hide();
}

// ---------------------------------------------------------------- mementos

TPanelPlacementMemento TWindowManager::PanelMemento(const QByteArray& contentKey) const
{
    return m_panelMementos.value(contentKey);
}

void TWindowManager::StorePanelMemento(const QByteArray& contentKey, const TPanelPlacementMemento& memento)
{
    if (!memento.dockSpaceKey.isEmpty())
        m_panelMementos.insert(contentKey, memento);
}

bool TWindowManager::WasFloating(const QByteArray& contentKey) const
{
    return m_panelMementos.value(contentKey).wasFloating;
}

void TWindowManager::SetWasFloating(const QByteArray& contentKey, bool floating)
{
    const auto found = m_panelMementos.find(contentKey);
    if (found != m_panelMementos.end())
        found->wasFloating = floating;
}

TDockSpace* TWindowManager::FindDockSpace(const QByteArray& key) const
{
    if (key.isEmpty())
        return nullptr;
    for (TDockSpace* space : m_dockSpaces) {
        if (space->areaKey() == key)
            return space;
    }
    return nullptr;
}

bool TWindowManager::IsVisibleFloatingFrame(QWidget* widget) const
{
    return m_visibleFloatingFrames.contains(qobject_cast<TPanelFrame*>(widget));
}

// ---------------------------------------------------------------- dock menus

TMenu* TWindowManager::CreateDockMenu(QWidget* parent, int kind, QWidget* target)
{
    CreateCommands();
    auto* menu = new TMenu(TMenu::PopupMenu, parent);
    connect(menu, &QMenu::aboutToShow, this, &TWindowManager::_DockMenuAboutToShow);
    if (target != nullptr) {
        m_menuTargets.insert(menu, target);
        connect(menu, &QObject::destroyed, this, [this](QObject* gone) { m_menuTargets.remove(gone); });
    }
    const auto addCommands = [&](std::initializer_list<int> ids) {
        for (int id : ids)
            menu->addAction(m_commands.value(id));
    };
    const auto addControlWindowMenu = [&](const char* title) {
        TMenu* sub = menu->addSubMenu(WindowManagerText(title));
        sub->setObjectName(QString::fromLatin1(title));
        for (int i = 0; i < kControlWindowCount; ++i)
            sub->addAction(m_commands.value(kCmdControlWindow1 + i));
    };
    const char* const panelControl = QT_TRANSLATE_NOOP("TWindowManager", "Dock to Control Window");
    const char* const groupControl = QT_TRANSLATE_NOOP("TWindowManager", "Dock Tab Group to Control Window");
    const bool controlWindows = WindowManagerControlWindowsEnabled();
    switch (kind) {
    case kMenuPanel:
        menu->setObjectName(QStringLiteral("Panel"));
        addCommands({kCmdMaximize, kCmdRestoreSize, kCmdFloatAlone, kCmdDockElsewhere});
        if (controlWindows)
            addControlWindowMenu(panelControl);
        menu->addSeparator();
        addCommands({kCmdHideCommands});
        menu->addSeparator();
        addCommands({kCmdHide});
        break;
    case kMenuTabGroup:
    case kMenuTabGroupBar:
        menu->setObjectName(QStringLiteral("TabGroup"));
        addCommands({kCmdMaximize, kCmdRestoreSize, kCmdDockGroupElsewhere, kCmdDockElsewhere});
        addControlWindowMenu(groupControl);
        addCommands({kCmdHideAll, kCmdHide});
        break;
    case kMenuFloatingPanel:
        menu->setObjectName(QStringLiteral("FloatingPanel"));
        addCommands({kCmdDockBack, kCmdDockGroupElsewhere});
        if (controlWindows)
            addControlWindowMenu(panelControl);
        menu->addSeparator();
        addCommands({kCmdAutoTransparency, kCmdAutoCaptionBar, kCmdHideCommands});
        menu->addSeparator();
        addCommands({kCmdHide});
        break;
    case kMenuSlideOutPanel:
        menu->setObjectName(QStringLiteral("getSlideOutPanel"));
        addCommands({kCmdFloatAlone, kCmdDockGroupElsewhere});
        if (controlWindows)
            addControlWindowMenu(panelControl);
        menu->addSeparator();
        addCommands({kCmdHideCommands});
        menu->addSeparator();
        addCommands({kCmdHide});
        break;
    default:
        break;
    }
    return menu;
}

QAction* TWindowManager::Command(int id)
{
    QAction* action = m_commands.value(id, nullptr);
    if (action) {
        action->setVisible(true);
        action->setEnabled(true);
    }
    return action;
}

APanel* TWindowManager::hotPanel() const
{
    return dynamic_cast<APanel*>(m_hotWidget.data());
}

ATabGroup* TWindowManager::hotTabGroup() const
{
    return dynamic_cast<ATabGroup*>(m_hotWidget.data());
}

TPanelFrame* TWindowManager::hotFrame() const
{
    QWidget* widget = m_hotWidget.data();
    return widget ? PanelFrameOf(widget) : nullptr;
}

void TWindowManager::_DockMenuAboutToShow()
{
    if (auto* menu = qobject_cast<QMenu*>(sender()))
        prepareDockMenu(menu);
}

void TWindowManager::prepareDockMenu(QMenu* menu)
{
    QWidget* start = m_menuTargets.value(menu).data();
    if (start == nullptr)
        start = menu->parentWidget();
    auto* frame = qobject_cast<TPanelFrame*>(start);
    ADockable* dockable = frame ? nullptr : WindowManagerEnclosingDockable(start);
    m_hotWidget = WindowManagerWidgetOf(dockable);
    if (dockable == nullptr) {
        if (frame == nullptr)
            frame = PanelFrameOf(start);
        m_hotWidget = frame ? WindowManagerWidgetOf(frame->panel()) : nullptr;
        if (frame && frame->isWindow())
            m_commands.value(kCmdAutoTransparency)->setChecked(frame->autoTransparency());
    }

    APanel* panel = hotPanel();
    ATabGroup* group = hotTabGroup();
    if (group)
        panel = group->tg_currentPanel();
    QWidget* window = m_hotWidget ? m_hotWidget->window() : nullptr;

    QAction* maximize = m_commands.value(kCmdMaximize);
    QAction* restore = m_commands.value(kCmdRestoreSize);
    const int flags = panel ? panel->dockFlags() : 0;
    const bool maximizable = (flags & kDockMaximizable)
                             || ((flags & kDockMaximizableInControlWindow) && qobject_cast<TControlWindow*>(window));
    maximize->setEnabled(maximizable);
    restore->setEnabled(maximizable);
    if (maximizable) {
        const bool maximized = panel && IsAreaMaximized(panel->hostGroup());
        restore->setVisible(maximized);
        maximize->setVisible(!maximized);
    } else {
        restore->setVisible(false);
        maximize->setVisible(true);
    }

    if (menu->objectName() == QLatin1String("TabGroup") && group) {
        const int tabs = group->tg_numTabs();
        m_commands.value(kCmdDockGroupElsewhere)->setVisible(tabs > 1);
        m_commands.value(kCmdHideAll)->setVisible(tabs > 1);
        m_commands.value(kCmdDockElsewhere)->setVisible(tabs == 1);
        m_commands.value(kCmdHide)->setVisible(tabs == 1);
        m_commands.value(kCmdHideCommands)->setVisible(tabs == 1);
    } else {
        for (int id : {kCmdDockGroupElsewhere, kCmdHideAll, kCmdDockElsewhere, kCmdHide, kCmdHideCommands})
            m_commands.value(id)->setVisible(true);
    }

    QAction* hideCommands = m_commands.value(kCmdHideCommands);
    if (hideCommands->isVisible()) {
        if (panel && panel->wantsTitleMenu())
            hideCommands->setChecked(panel->commandsHidden());
        else
            hideCommands->setVisible(false);
    }

    m_commands.value(kCmdDockBack)->setEnabled(hotPanel() && DockBack(hotPanel(), true));

    TPanelFrame* menuFrame = frame ? frame : (panel ? PanelFrameOf(panel->dockWidget()) : nullptr);
    QAction* autoCaption = m_commands.value(kCmdAutoCaptionBar);
    const bool captionOption =
        menuFrame && menuFrame->panel() && (menuFrame->panel()->dockFlags() & kDockAutoCaptionBar);
    autoCaption->setVisible(captionOption);
    if (captionOption)
        autoCaption->setChecked(menuFrame->autoHideCaptionBar());

    auto* ownControlWindow = qobject_cast<TControlWindow*>(window);
    const bool crowdedAlone =
        ownControlWindow && ownControlWindow->dockSite()->dockSpace()->panels().size() <= 1;
    for (int i = 0; i < kControlWindowCount; ++i) {
        const bool own = ownControlWindow && ownControlWindow->index() == i;
        m_commands.value(kCmdControlWindow1 + i)->setEnabled(!(own && crowdedAlone));
    }
}

// ---------------------------------------------------------------- command slots

void TWindowManager::_MaximizeHotTabGroup()
{
    ATabGroup* group = hotTabGroup();
    if (group == nullptr) {
        APanel* panel = hotPanel();
        group = panel ? panel->hostGroup() : nullptr;
        if (group)
            group->tg_setCurrentIndex(group->tg_indexOfPanel(panel));
    }
    if (group)
        ToggleMaximize(group);
}

void TWindowManager::_Dock()
{
    ADockable* dockable = hotTabGroup();
    if (dockable == nullptr)
        dockable = hotPanel();
    QWidget* widget = WindowManagerWidgetOf(dockable);
    if (widget == nullptr)
        return;
    LetUserSetDockLocation(DockSpaceOf(widget->parentWidget()), dockable, kDockingAnywhere, nullptr, kPickByClick,
                           nullptr);
}

void TWindowManager::_DockBack()
{
    if (APanel* panel = hotPanel())
        DockBack(panel, false);
}

void TWindowManager::_SlideOutOnOneSide()
{
    APanel* panel = hotPanel();
    QWidget* widget = WindowManagerWidgetOf(panel);
    if (widget == nullptr)
        return;
    auto* site = WindowManagerAncestor<TDockSite>(widget);
    LetUserSetDockLocation(site ? site->dockSpace() : nullptr, panel, kDockingOnEdges, nullptr, kPickByClick, nullptr);
}

void TWindowManager::_FloatAlone()
{
    if (APanel* panel = hotPanel())
        FloatPanel(m_mainWindow, panel, QPoint(), true);
}

void TWindowManager::_Close()
{
    if (ATabGroup* group = hotTabGroup())
        HideTabGroup(group);
    else if (APanel* panel = hotPanel())
        HidePanel(panel);
}

void TWindowManager::_HideCommands(bool)
{
    APanel* panel = hotPanel();
    if (panel == nullptr)
        return;
    const bool hidden = !panel->commandsHidden();
    panel->setCommandsHidden(hidden);
    if (hidden) {
        TPreferredAnswer remembered(0, QByteArrayLiteral("HideCommands"), 0, 0);
        ShowInformationMessageWithOption(
            &remembered, tr("From now on, you can right-click inside the window to open the menu."));
    }
}

void TWindowManager::_AutoTransparency()
{
    if (TPanelFrame* frame = hotFrame())
        frame->toggleAutoTransparency();
}

void TWindowManager::_AutoCaptionBar()
{
    if (TPanelFrame* frame = hotFrame())
        frame->setAutoHideCaptionBar(!frame->autoHideCaptionBar());
}

void TWindowManager::_DockToControlWindow1()
{
    DockToControlWindow(0);
}

void TWindowManager::_DockToControlWindow2()
{
    DockToControlWindow(1);
}

void TWindowManager::_DockToControlWindow3()
{
    DockToControlWindow(2);
}

void TWindowManager::_DockToControlWindow4()
{
    DockToControlWindow(3);
}

void TWindowManager::_LastLayout() {}

void TWindowManager::_MainWindowDestroyed()
{
    for (const QPointer<QWidget>& widget : std::as_const(m_toolPanels)) {
        if (widget && widget->parentWidget() == nullptr)
            delete widget.data();
    }
}

void TWindowManager::_BroadcastNewWindowTransparency()
{
    if (m_mainWindow == nullptr)
        return;
    for (TPanelFrame* frame : m_mainWindow->findChildren<TPanelFrame*>())
        frame->_UpdateTransparency();
}

void TWindowManager::_SetTabOfIsolatedToolWindowsVisible(bool visible)
{
    if (TabOfIsolatedToolWindowsVisible() == visible)
        return;
    TabOfIsolatedToolWindowsVisible() = visible;
    for (TDockSpace* space : std::as_const(m_dockSpaces)) {
        for (ATabGroup* group : space->tabGroups()) {
            auto* tabGroup = dynamic_cast<TTabGroup*>(group);
            if (tabGroup && tabGroup->isVisible() && !tabGroup->isFileMode())
                tabGroup->updateTabBar();
        }
    }
}

void TWindowManager::_SetTabOfSoloDocumentVisible(bool visible)
{
    if (TabOfSoloDocumentVisible() == visible)
        return;
    TabOfSoloDocumentVisible() = visible;
    const TScopedUpdatesDisabled noUpdates(m_mainWindow);
    for (TDockSpace* space : std::as_const(m_dockSpaces)) {
        for (ATabGroup* group : space->tabGroups()) {
            auto* tabGroup = dynamic_cast<TTabGroup*>(group);
            if (tabGroup && tabGroup->isVisible() && tabGroup->isFileMode())
                tabGroup->updateTabBar();
        }
    }
}

void TWindowManager::_VisibleAndFloatingPanelFrame(TPanelFrame* frame)
{
    if (frame == nullptr)
        return;
    m_visibleFloatingFrames.insert(frame);
    emit signalVisibleAndFloating(frame);
}

void TWindowManager::_HiddenWhileFloatingPanelFrame(TPanelFrame* frame)
{
    m_visibleFloatingFrames.remove(frame);
}

QToolButton* TWindowManager::CreateMaximizeButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(GetNamedIcon("titlebar_maximize 16"));
    return button;
}

void TWindowManager::SetFileTabSelectionBehavior(int option)
{
    if (option == m_fileTabSelection)
        return;
    m_fileTabSelection = option;
    const QTabBar::SelectionBehavior behavior = option == 1   ? QTabBar::SelectLeftTab
                                                : option == 2 ? QTabBar::SelectRightTab
                                                              : QTabBar::SelectPreviousTab;
    const auto& isFileArea = DockSpaceHooks().isFileItemArea;
    if (!isFileArea || m_mainWindow.isNull())
        return;
    for (TDockSpace* space : std::as_const(m_dockSpaces)) {
        if (!m_mainWindow->isAncestorOf(space))
            continue;
        for (ATabGroup* group : space->tabGroups()) {
            if (auto* bar = qobject_cast<QTabBar*>(group->tg_tabBar()); bar && isFileArea(group))
                bar->setSelectionBehaviorOnRemove(behavior);
        }
    }
}

void TWindowManager::RememberBackstageFileTabArea()
{
    const auto& siteOf = WindowManagerHooks().editAreaDockSite;
    TDockSite* site = siteOf && m_mainWindow ? siteOf(m_mainWindow) : nullptr;
    ATabGroup* active = site ? site->dockSpace()->activeTabGroup() : nullptr;
    const auto& isFileArea = DockSpaceHooks().isFileItemArea;
    m_backstageFileTabArea = active && isFileArea && isFileArea(active) ? active->areaWidget() : nullptr;
}

void TWindowManager::RestoreBackstageFileTabArea()
{
    QWidget* area = m_backstageFileTabArea.data();
    m_backstageFileTabArea = nullptr;
    auto* group = dynamic_cast<ATabGroup*>(area);
    if (TDockSpace* space = group ? DockSpaceOf(area->parentWidget()) : nullptr)
        space->setActiveTabGroup(group);
}

// ---------------------------------------------------------------- events

bool TWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return QObject::eventFilter(watched, event);
    auto* frame = qobject_cast<TPanelFrame*>(watched);
    if (frame == nullptr || frame->isWindow())
        return QObject::eventFilter(watched, event);
    // Counted once per showing, so a frame that dies while shown can give
    // its count back.
    const bool counted = frame->property("_wm_counted").toBool();
    if (type == QEvent::Show && !counted) {
        ++m_shownSlideOutFrames;
        frame->setProperty("_wm_counted", true);
    } else if (type == QEvent::Hide && counted) {
        m_shownSlideOutFrames = std::max(0, m_shownSlideOutFrames - 1);
        frame->setProperty("_wm_counted", QVariant());
    }
    APanel* panel = frame->panel();
    TEdgeTabBar* bar = mainDockSite() ? mainDockSite()->edgeBarOf(panel) : nullptr;
    for (int i = 0; bar == nullptr && i < kControlWindowCount; ++i) {
        if (TControlWindow* window = m_controlWindows[i].data())
            bar = window->dockSite()->edgeBarOf(panel);
    }
    if (bar)
        bar->update();
    return QObject::eventFilter(watched, event);
}
