#include "lib.qtx/source/docking/workspace.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/commands/backstage_page.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/edge_tab_bar.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/docking/modeless_window.h"
#include "lib.qtx/source/docking/panel_frame.h"
#include "lib.qtx/source/docking/window_layout.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/workspace_document_kinds.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/style/menus/menu_and_bar_builder.h"
#include "platform/files/reveal_in_file_manager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QDropEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace {

const QByteArray kWorkspaceCommonTag = QByteArrayLiteral("Common");
// Up to this many tags a linear search is cheaper than a binary one.
constexpr int kWorkspaceLinearTagSearch = 8;
// From this size on, a list is narrowed to the other's range first.
constexpr int kWorkspaceNarrowTagLists = 16;
constexpr int kWorkspaceGeometrySyncDelayMs = 1000;

bool WorkspaceTagLess(const QByteArray& a, const QByteArray& b)
{
    return qstrcmp(a, b) < 0;
}

QList<TWorkspace*>& WorkspaceList()
{
    static QList<TWorkspace*> list;
    return list;
}

QPointer<TWorkspace>& ActiveWorkspacePointer()
{
    static QPointer<TWorkspace> active;
    return active;
}

bool WorkspaceAppQuitting()
{
    const IMainWindowApplication* application = MainWindowApplication();
    return application && application->isQuitting();
}

bool WorkspaceWindowsKeptHidden()
{
    const auto& hidden = WindowManagerHooks().keepMainWindowHidden;
    return hidden && hidden();
}

// A general window layout is being built: the application's layout counter
// (or its start-up, which restores the first layout), else the manager's bracket.
bool WorkspaceBuildingGeneralLayout()
{
    if (const auto* application = qobject_cast<TGuiApplication*>(QCoreApplication::instance()))
        return application->isInStartupOrLayout();
    const TWindowManager* manager = GetWindowManager();
    return manager && manager->isBuildingLayout();
}

bool WorkspaceAllowed(const TContentId& id, const QByteArray& tag)
{
    return (!tag.isEmpty() && WorkspaceTagsContain(id.tags, tag)) || WorkspaceTagsContain(id.tags, kWorkspaceCommonTag);
}

// The text the sending action carries: its data, else its text.
QString WorkspaceSenderText(const QObject* sender)
{
    const auto* action = qobject_cast<const QAction*>(sender);
    if (!action)
        return {};
    const QString data = action->data().toString();
    return data.isEmpty() ? action->text() : data;
}

} // namespace

// ---- tags

bool WorkspaceTagsContain(const QList<QByteArray>& tags, const QByteArray& tag)
{
    if (tags.size() <= kWorkspaceLinearTagSearch)
        return tags.contains(tag);
    return std::binary_search(tags.cbegin(), tags.cend(), tag, WorkspaceTagLess);
}

bool WorkspaceTagsIntersect(const QList<QByteArray>& first, const QList<QByteArray>& second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    auto firstBegin = first.cbegin();
    auto firstEnd = first.cend();
    auto secondBegin = second.cbegin();
    auto secondEnd = second.cend();
    if (first.size() >= kWorkspaceNarrowTagLists) {
        firstBegin = std::lower_bound(firstBegin, firstEnd, second.front(), WorkspaceTagLess);
        firstEnd = std::upper_bound(firstBegin, firstEnd, second.back(), WorkspaceTagLess);
    }
    if (second.size() >= kWorkspaceNarrowTagLists) {
        secondBegin = std::lower_bound(secondBegin, secondEnd, first.front(), WorkspaceTagLess);
        secondEnd = std::upper_bound(secondBegin, secondEnd, first.back(), WorkspaceTagLess);
    }
    while (firstBegin != firstEnd && secondBegin != secondEnd) {
        const int order = qstrcmp(*firstBegin, *secondBegin);
        if (order == 0)
            return true;
        if (order < 0)
            ++firstBegin;
        else
            ++secondBegin;
    }
    return false;
}

// ---- TWorkspace

TWorkspace::TWorkspace(QWidget* parent, const QString& name, const QByteArray& mainWindowKey,
                       const QByteArray& registryName, int registryOption, const QByteArray& menuBarKey,
                       int windowOptions)
    : TMainWindow(parent, registryName, registryOption, Qt::Window, name, mainWindowKey, menuBarKey, 0)
    , m_name(name)
{
    if (TDocManager* manager = GetDocManager()) {
        for (TMetaDocument* type : manager->metaDocuments()) {
            if (type && type->key() == mainWindowKey) {
                setWindowIcon(type->icon(this));
                break;
            }
        }
    }
    m_dockLayoutId = QUuid::createUuid();
    m_dockSite = new TDockSite(this, (windowOptions & kWindowOptionEdgeBars) != 0, mainWindowKey);
    m_dockSite->setObjectName(QStringLiteral("Workspace"));
    setCentralWidget(m_dockSite);

    WorkspaceList().append(this);
    auto* application = qobject_cast<TGuiApplication*>(QCoreApplication::instance());
    if (application)
        application->addWorkspace(this);

    if (TActionRegistry* registry = actionRegistry()) {
        for (TAction* action : registry->actions()) {
            const TCommandDescriptor* descriptor = action ? action->descriptor() : nullptr;
            if (descriptor && descriptor->context == kWorkspaceActionContext)
                addAction(action);
        }
    }
    if (application)
        connect(application, &TGuiApplication::signalGeneralWindowLayoutEnded, this,
                &TWorkspace::_RestoredGeneralWindowLayout);
    if (ActiveWorkspacePointer().isNull())
        ActiveWorkspacePointer() = this;
}

TWorkspace::~TWorkspace()
{
    WorkspaceList().removeAll(this);
    m_lastLayout.reset();
    if (ActiveWorkspacePointer().data() == this)
        ActiveWorkspacePointer() = nullptr;
    m_currentTabsByContext.clear();
    m_enabledTabsByContext.clear();
}

TWorkspaceLayout TWorkspace::wk_captureLayout() const
{
    TWorkspaceLayout layout;
    layout.key = windowName();
    layout.mainWindowState = SaveInnerState();
    m_dockSite->captureLayout(layout.dockSiteLayout);
    layout.dockSiteLayout.id = m_dockLayoutId;
    layout.hidden = isHidden();
    return layout;
}

void TWorkspace::wk_applyLayout(const TWorkspaceLayout& layout)
{
    // A quit handled in the events below may delete the window: the flag is
    // cleared only while it lives.
    struct TApplyingFlag
    {
        QPointer<TWorkspace> window;
        ~TApplyingFlag()
        {
            if (window)
                window->m_applyingLayout = false;
        }
    } const applying{this};
    m_applyingLayout = true;
    keepCenterThroughRebuild();
    bool sameScreen = false;
    // Unreadable bytes leave the geometry as it is; visibility and the dock
    // tree still follow the record.
    (void)RestoreInnerState(layout.mainWindowState, &sameScreen, !layout.hidden);
    if (!WorkspaceWindowsKeptHidden())
        setVisible(!layout.hidden);
    // The dock tree is laid out in the window's new size.
    if (!sameScreen) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (applying.window.isNull())
            return;
    }
    m_dockSite->applyLayout(layout.dockSiteLayout, true, false);
    if (!layout.dockSiteLayout.id.isNull())
        m_dockLayoutId = layout.dockSiteLayout.id;
}

void TWorkspace::wk_restoredGeneralLayout()
{
    syncGeometry();
}

void TWorkspace::syncGeometry()
{
    if (WorkspaceAppQuitting())
        return;
    if (QWindow* window = windowHandle(); window && window->geometry() != geometry())
        resize(window->size());
    m_geometrySynced = true;
}

void TWorkspace::checkDevicePixelRatio()
{
    const double ratio = devicePixelRatioF();
    if (ratio == m_lastDevicePixelRatio)
        return;
    // Document views are to hear of it; none derive from a class of this layer yet.
    m_lastDevicePixelRatio = ratio;
}

void TWorkspace::ActivationChanged(bool active)
{
    TMainWindow::ActivationChanged(active);
    if (!active || ActiveWorkspacePointer().data() == this)
        return;
    ActiveWorkspacePointer() = this;
    QList<TWorkspace*>& list = WorkspaceList();
    if (list.removeAll(this) > 0)
        list.insert(0, this);
}

void TWorkspace::wk_applyDocumentContext(int kind)
{
    TDockSpace* space = m_dockSite->dockSpace();
    const QList<ATabGroup*> groups = space->tabGroups();

    QSet<QByteArray> leftTabs;
    if (m_currentContext != 0) {
        for (const ATabGroup* group : groups) {
            const int current = group->tg_currentIndex();
            if (current >= 0)
                leftTabs.insert(group->tg_contentIdAt(current).key);
        }
        m_currentTabsByContext.insert(m_currentContext, leftTabs);
    }

    const QByteArray tag = DocumentKindTag(kind);
    QSet<const QWidget*> handled;
    QList<APanel*> panels = space->panels();
    for (APanel* panel : m_dockSite->autoHiddenPanels()) {
        if (!panels.contains(panel))
            panels.append(panel);
    }
    for (APanel* panel : std::as_const(panels)) {
        QWidget* widget = panel->dockWidget();
        const bool allowed = WorkspaceAllowed(panel->contentId(), tag);
        if (ATabGroup* group = panel->hostGroup()) {
            group->tg_setTabEnabled(group->tg_indexOfPanel(panel), allowed, !allowed);
            handled.insert(widget);
            continue;
        }
        const TPanelFrame* frame = PanelFrameOf(widget);
        if (frame && frame->isWindow())
            continue;
        widget->setEnabled(allowed);
        handled.insert(widget);
        if (TEdgeTabBar* bar = m_dockSite->edgeBarOf(panel))
            bar->SetPanelTabEnabled(panel, allowed);
    }

    const TWindowManager* manager = GetWindowManager();
    for (TPanelFrame* frame : findChildren<TPanelFrame*>()) {
        APanel* panel = frame->panel();
        if (!panel || !frame->isWindow() || !manager || !manager->IsVisibleFloatingFrame(frame))
            continue;
        const bool allowed = WorkspaceAllowed(panel->contentId(), tag);
        panel->setLabelHidden(!allowed);
        frame->setEnabled(allowed);
        frame->setVisible(allowed);
        handled.insert(panel->dockWidget());
    }
    if (manager) {
        for (QWidget* widget : manager->RegisteredToolPanels()) {
            auto* panel = dynamic_cast<APanel*>(widget);
            if (panel && !handled.contains(widget))
                widget->setEnabled(WorkspaceAllowed(panel->contentId(), tag));
        }
    }

    const bool building = WorkspaceBuildingGeneralLayout();
    if (m_currentContext != 0 || building) {
        QSet<QByteArray> wanted = m_currentTabsByContext.value(kind);
        if (kind == 0)
            wanted.unite(leftTabs);
        for (ATabGroup* group : groups) {
            const int current = group->tg_currentIndex();
            const bool currentEnabled = current >= 0 && current < group->tg_numTabs() && group->tg_isTabEnabled(current);
            if (wanted.isEmpty() && currentEnabled)
                continue;
            int pick = -1;
            for (int i = 0; i < group->tg_numTabs() && pick < 0; ++i) {
                if (group->tg_isTabEnabled(i) && wanted.contains(group->tg_contentIdAt(i).key))
                    pick = i;
            }
            if (pick >= 0 && currentEnabled) {
                const QList<QByteArray> currentTags = group->tg_contentIdAt(current).tags;
                // A "Common" tab that also serves the picked tab's kinds stays.
                if (WorkspaceTagsContain(currentTags, kWorkspaceCommonTag)
                    && WorkspaceTagsIntersect(currentTags, group->tg_contentIdAt(pick).tags))
                    continue;
            }
            if (pick < 0) {
                if (building && currentEnabled)
                    continue;
                int firstEnabled = -1;
                for (int i = 0; i < group->tg_numTabs() && pick < 0; ++i) {
                    if (!group->tg_isTabEnabled(i))
                        continue;
                    if (firstEnabled < 0)
                        firstEnabled = i;
                    if (!tag.isEmpty() && WorkspaceTagsContain(group->tg_contentIdAt(i).tags, tag))
                        pick = i;
                }
                if (pick < 0)
                    pick = firstEnabled;
            }
            if (pick >= 0 && pick != current)
                group->tg_setCurrentIndex(pick);
        }
    }

    QSet<QByteArray> enabledTabs;
    QSet<QByteArray> currentTabs;
    for (const ATabGroup* group : groups) {
        for (int i = 0; i < group->tg_numTabs(); ++i) {
            if (group->tg_isTabEnabled(i))
                enabledTabs.insert(group->tg_contentIdAt(i).key);
        }
        const int current = group->tg_currentIndex();
        if (current >= 0 && current < group->tg_numTabs())
            currentTabs.insert(group->tg_contentIdAt(current).key);
    }
    m_enabledTabsByContext.insert(kind, enabledTabs);
    m_currentTabsByContext.insert(kind, currentTabs);
    m_currentContext = kind;
}

// The centre (the main window's edit area with the open documents' views)
// is one lasting object that the centre factory hands back: clearing the
// tree would delete it with the splitter around it. It waits hidden in the
// window until the rebuilt tree takes it again.
void TWorkspace::keepCenterThroughRebuild()
{
    TDockSpace* space = m_dockSite->dockSpace();
    ACenter* center = space->center();
    if (center == nullptr)
        return;
    (void)space->undock(center, 0, false);
    // Hidden by the change of parent, not explicitly: the tree that takes
    // it again shows it.
    if (QWidget* widget = center->areaWidget())
        widget->setParent(this);
}

void TWorkspace::wk_clearDockLayout()
{
    keepCenterThroughRebuild();
    const QList<APanel*> hidden = m_dockSite->autoHiddenPanels().values();
    for (APanel* panel : hidden)
        m_dockSite->removeFromEdge(panel, 1);
    m_dockSite->dockSpace()->clear();
}

// ---- slots

void TWorkspace::_ActOpen()
{
    if (reportCommandState(true))
        wk_open();
}

void TWorkspace::_QuickNewDocumentRequested(TDocument* document)
{
    wk_quickNewDocument(document);
}

void TWorkspace::_QuickNewDocumentRequested()
{
    wk_quickNewDocument(nullptr);
}

void TWorkspace::_ActSaveGlobalLayout()
{
    const auto& open = WorkspaceHooks().openGlobalLayoutDialog;
    if (reportCommandState(bool(open)) && open)
        open(this, QByteArrayLiteral("ActApplyMultiLayout"), actionRegistry(), QByteArrayLiteral("MenuWorkspace"), 7);
}

void TWorkspace::_ActApplyMultiLayout()
{
    if (!reportCommandState(true))
        return;
    const QString name = WorkspaceSenderText(sender());
    if (name.isEmpty())
        return;
    TWindowLayoutConfig config;
    // Applied to all windows: the main window ends maximised.
    if (config.loadByName(name, kLoadByName, false))
        config.applyLayout(true);
}

void TWorkspace::_ActViewRestoreLastLayout()
{
    if (reportCommandState(m_lastLayout != nullptr) && m_lastLayout) {
        const TWorkspaceLayout layout = *m_lastLayout;
        wk_applyLayout(layout);
    }
}

void TWorkspace::_ActViewSaveAsDefaultLayout()
{
    if (!reportCommandState(true))
        return;
    if (!AskOkCancel(tr("Are you sure you want to save the current layout as the default layout?"), 1, {}, this))
        return;
    if (SaveCurrentLayoutAsDefault(this)) {
        if (auto* application = qobject_cast<TGuiApplication*>(QCoreApplication::instance()))
            QMetaObject::invokeMethod(application, "_TempSuccessMessage");
    }
}

void TWorkspace::_ActViewRestoreDefaultLayout()
{
    if (!reportCommandState(true))
        return;
    TWindowLayoutConfig config;
    if (config.loadDefaultPreset())
        config.applyLayout(true);
    else
        ShowWarningMessage(tr("No default layout has been found."), {}, this);
}

void TWorkspace::_ActViewExplorePresets()
{
    if (!reportCommandState(true))
        return;
    const TWindowLayoutConfig config;
    OpenPath(config.presetRoot(0), kOpenFile);
}

void TWorkspace::_ActViewFullScreen()
{
    if (!reportCommandState(true, isFullScreen() ? 1 : 0))
        return;
    if (isFullScreen()) {
        if (m_stateBeforeFullScreen.testFlag(Qt::WindowMaximized)) {
            showMaximized();
        } else {
            showNormal();
            FitWindowIntoScreen(this);
        }
    } else {
        m_stateBeforeFullScreen = windowState();
        showFullScreen();
    }
}

void TWorkspace::_ActScreenCapture()
{
    const auto& open = WorkspaceHooks().openScreenCapture;
    if (reportCommandState(bool(open)) && open)
        open(this);
}

void TWorkspace::_ActApplyLayoutConfig()
{
    if (!reportCommandState(true))
        return;
    const QString name = WorkspaceSenderText(sender());
    if (name.isEmpty())
        return;
    // A named configuration is a window-layout preset; only one that is
    // found and holds a record for this window is applied.
    TWindowLayoutConfig config;
    if (!config.loadByName(name, kLoadByName, false))
        return;
    for (const TWorkspaceLayout& layout : std::as_const(config.layouts)) {
        if (layout.key == windowName()) {
            wk_applyLayout(layout);
            emit signalAppliedLayoutConfig();
            return;
        }
    }
}

void TWorkspace::_RestoredGeneralWindowLayout()
{
    wk_restoredGeneralLayout();
}

int TWorkspace::_MenuInsertPoint(TMenuAndBarBuilderHelper* helper)
{
    if (helper && helper->commandKey == "ActApplyLayoutConfig")
        return 0;
    return TMainWindow::_MenuInsertPoint(helper);
}

bool TWorkspace::event(QEvent* event)
{
    if (event->type() == QEvent::Show && !m_screenHookInstalled) {
        m_lastDevicePixelRatio = devicePixelRatioF();
        if (QWindow* window = windowHandle()) {
            connect(window, &QWindow::screenChanged, this, [this] { checkDevicePixelRatio(); });
            m_screenHookInstalled = true;
        }
    }
    return TMainWindow::event(event);
}

void TWorkspace::resizeEvent(QResizeEvent* event)
{
    TMainWindow::resizeEvent(event);
    if (m_geometrySynced && !WorkspaceAppQuitting())
        QTimer::singleShot(kWorkspaceGeometrySyncDelayMs, this, [this] { TWorkspace::syncGeometry(); });
}

// ---- free functions

TWorkspaceHooks& WorkspaceHooks()
{
    static TWorkspaceHooks hooks;
    return hooks;
}

const QList<TWorkspace*>& Workspaces()
{
    return WorkspaceList();
}

TWorkspace* ActiveWorkspace()
{
    return ActiveWorkspacePointer().data();
}

bool CloseAllWorkspaces(const TWorkspace* except)
{
    const QList<TWorkspace*> list = WorkspaceList();
    for (TWorkspace* workspace : list) {
        if (workspace == except || !WorkspaceList().contains(workspace))
            continue;
        QPointer<TWorkspace> guard(workspace);
        if (!workspace->close())
            return false;
        delete guard.data();
    }
    CloseAllToolWindows(true);
    const TGuiHooks& hooks = GuiHooks();
    if (hooks.closePopupText)
        hooks.closePopupText(nullptr);
    if (hooks.deletePopupArrows)
        hooks.deletePopupArrows();
    QCoreApplication::processEvents();
    return true;
}

QWidget* HideBackstage(QWidget* window, int mode)
{
    const auto* workspace = qobject_cast<const TWorkspace*>(window);
    QWidget* view = workspace ? workspace->wk_backstageView() : nullptr;
    if (!view)
        return nullptr;
    if (mode == 0) {
        if (!view->isWindow()) {
            view->hide();
            for (TBackstagePage* page : view->findChildren<TBackstagePage*>())
                page->backstageClosed();
        }
    } else if (mode == 1) {
        QMetaObject::invokeMethod(view, "_Hide", Qt::QueuedConnection);
    }
    return view;
}

bool IsWorkspaceDropAllowedAt(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->property("_cm_NoWorkspaceDrop").toBool())
            return false;
        if (widget->isWindow())
            break;
    }
    return true;
}

bool IsWorkspaceDropAllowed(QDropEvent* event)
{
    if (IsWorkspaceDropAllowedAt(QApplication::widgetAt(QCursor::pos())))
        return true;
    if (event)
        event->setAccepted(false);
    return false;
}

void ReparentKeepingPosition(QWidget* window, QWidget* parent, Qt::WindowFlags flags)
{
    if (!window || window->parentWidget() == parent)
        return;
    const QPoint position = window->pos();
    const bool visible = window->isVisible();
    window->setParent(parent, flags);
    window->move(position);
    if (visible)
        window->show();
}

void FitWindowIntoScreen(QWidget* window)
{
    if (!window)
        return;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QSize available = screen->availableGeometry().size();
    const QSize frame = window->frameGeometry().size();
    if (frame.width() <= available.width() && frame.height() <= available.height())
        return;
    const QSize decoration = frame - window->size();
    QSize size = window->size();
    if (frame.width() > available.width())
        size.setWidth(available.width() - decoration.width());
    if (frame.height() > available.height())
        size.setHeight(available.height() - decoration.height());
    window->resize(size);
}

void InstallWorkspaceHooks()
{
    TWindowManagerHooks& hooks = WindowManagerHooks();
    hooks.applyDocumentContext = [](QWidget* window, int kind) {
        if (auto* workspace = qobject_cast<TWorkspace*>(window))
            workspace->wk_applyDocumentContext(kind);
    };
    hooks.clearDockLayout = [](QWidget* window) {
        if (auto* workspace = qobject_cast<TWorkspace*>(window))
            workspace->wk_clearDockLayout();
        else if (TDockSite* site = TDockSite::siteOfWindow(window))
            site->dockSpace()->clear();
    };
    // Sizes settle once the whole layout is there.
    hooks.layoutFinished = [](QWidget* window) {
        if (auto* workspace = qobject_cast<TWorkspace*>(window))
            workspace->dockSite()->dockSpace()->fixStretchFactors();
    };
    MainWindowHooks().closeAllWorkspaces = [](QWidget* except) {
        (void)CloseAllWorkspaces(qobject_cast<const TWorkspace*>(except));
    };
    InstallWindowLayoutHooks();
}
