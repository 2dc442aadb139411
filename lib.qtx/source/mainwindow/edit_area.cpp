#include "lib.qtx/source/mainwindow/edit_area.h"

#include "foundation/archives/archive_serializer.h"
#include "foundation/logging/timed_log_marker.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/ribbon/quick_access_bar.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/drag_support.h"
#include "lib.qtx/source/docking/tab_bar.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/workspace.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_log.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/mime_data.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/edit_area_hooks.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/mainwindow/ribbon_control.h"
#include "lib.qtx/source/mainwindow/transport_bar.h"
#include "lib.qtx/source/style/colors/color_role.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/menus/menu.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include <cmath>
#include <memory>

namespace {

QPointer<TEditArea> gEditAreaInstance;
// Only the outermost of nested file-item activations acts.
int gEditAreaActivationDepth = 0;

class TEditAreaActivationDepth
{
public:
    TEditAreaActivationDepth() { ++gEditAreaActivationDepth; }
    ~TEditAreaActivationDepth() { --gEditAreaActivationDepth; }
    TEditAreaActivationDepth(const TEditAreaActivationDepth&) = delete;
    TEditAreaActivationDepth& operator=(const TEditAreaActivationDepth&) = delete;
    bool isOutermost() const { return gEditAreaActivationDepth == 1; }
};

int EditAreaTabIndexOf(const TFileItemTabbedArea* area, TFileItemId item)
{
    if (area == nullptr || !item.isValid())
        return -1;
    for (int index = 0; index < area->count(); ++index) {
        if (area->fileItemIdAt(index) == item)
            return index;
    }
    return -1;
}

// Makes the tab current and its view when it has none yet.
void EditAreaShowTab(TFileItemTabbedArea* area, int index)
{
    if (area->currentIndex() != index)
        area->tg_setCurrentIndex(index);
    if (area->tg_isTabPending(index) || area->currentWidget() == nullptr)
        area->showTabQuietly(index);
}

TMetaDocument* EditAreaMetaDocument(int docType)
{
    TDocManager* manager = GetDocManager();
    return manager && docType != 0 ? manager->metaDocumentById(docType) : nullptr;
}

QColor EditAreaFrameColor(const QWidget* widget)
{
    return FindNamedColor("EditArea", "Frame", widget->palette().color(QPalette::Mid),
                          "The frame around the file tab groups of the main window");
}

} // namespace

// ---- Construction

TEditArea* TEditArea::instance()
{
    if (gEditAreaInstance.isNull())
        gEditAreaInstance = new TEditArea();
    return gEditAreaInstance.data();
}

TEditArea* TEditArea::existingInstance()
{
    return gEditAreaInstance.data();
}

TEditArea::TEditArea()
{
    RegisterFileGroupMetaTypes();
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, &TEditArea::_FocusChanged);
    if (TProject* project = GetProject())
        connect(project, &TProject::signalProjectReset, this, [this] { forceActivation = true; });
    setAcceptDrops(true);
    if (TGuiApplication* application = TheGuiApplication())
        connect(application, &TGuiApplication::signalNewProject, this, &TEditArea::onNewProject);
}

TEditArea::~TEditArea() = default;

QSize TEditArea::DefaultMinimumSizeFor(const QSize& available)
{
    const double height = available.height();
    const double width = available.width();
    const double heightFactor = height <= 1200 ? 0.5 : height <= 1600 ? 0.4 : 0.3;
    const double widthFactor = width > 1920 ? 0.4 : 0.5;
    return {std::max(800, int(std::lround(width * widthFactor))),
            std::max(580, int(std::lround(height * heightFactor)))};
}

int TEditArea::TransportBarPosition()
{
    return TTransportBar::position();
}

QWidget* TEditArea::mainWindowWidget() const
{
    return mainWindow;
}

void TEditArea::setupContent()
{
    if (const QScreen* shown = screen())
        defaultMinimumSize = DefaultMinimumSizeFor(shown->availableGeometry().size());

    gridLayout = new QGridLayout(this);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(7, 0, 7, 3);

    m_ribbon = new TRibbonControl(this, mainWindow);
    connect(
        m_ribbon, &TRibbon::signalMinimizeChanged, this,
        [this] { QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest)); }, Qt::DirectConnection);

    fillQuickCommandBar();

    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));

    dockSite = CreateFileGroupDockSite(this);
    groupStack = new QStackedWidget(this);
    groupStack->addWidget(dockSite);
    groupStack->setSizePolicy(sizePolicy());

    transportBar = new TTransportBar(this);
    transportBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    if (mainWindow)
        mainWindow->transportBar = transportBar;
    transportBar->attachToEditArea(this);

    setTransportBarPosition(TTransportBar::position());

    if (TProject* project = GetProject()) {
        connect(project, &TProject::signalInsertedFileItem, this, &TEditArea::_InsertedFileItem);
        connect(project, &TProject::signalReloadedDocument, this, &TEditArea::_InsertedFileItem);
        connect(project, &TProject::signalAboutToSaveActiveFileGroup, this, &TEditArea::storeActiveFileGroupLayout);
        connect(project, &TProject::signalAboutToChangeActiveFileGroup, this, &TEditArea::storeActiveFileGroupLayout);
        connect(project, &TProject::signalAboutToCloseFileGroup, this, &TEditArea::storeFileGroupLayout);
        connect(project, &TProject::signalNeedUpdatedFileGroupLayout, this, &TEditArea::storeFileGroupLayout);
        connect(project, &TProject::signalClosedFileGroupItem, this, &TEditArea::_ClosedProjectItem);
        connect(project, &TProject::signalBeforeClosingFileItems, this, &TEditArea::_BeforeClosingProjectItems);
        connect(project, &TProject::signalActivatedFileItem, this, &TEditArea::_ActivatedFileItem);
        connect(project, &TProject::signalReplacingFileItem, this,
                [this] { emit signalNewFocusedDocument(activeDocument.data(), nullptr); });
    }
    if (const auto& connectPlayback = EditAreaHooks().connectPlaybackStartOrStopped)
        connectPlayback(this, [this] { onPlaybackStartOrStopped(); });
}

void TEditArea::setTransportBarPosition(int position)
{
    TTransportBar::setPosition(position);
    if (transportBar == nullptr || gridLayout == nullptr || m_ribbon == nullptr || groupStack == nullptr)
        return;
    transportBar->setVisible(position != TTransportBar::kHidden);
    if (position == TTransportBar::kAboveRibbon || position == TTransportBar::kBelowRibbon) {
        transportBar->setContentsMargins(0, 2, 0, 2);
        transportBar->setCompactMode(true);
    } else if (position == TTransportBar::kBelowEditArea) {
        transportBar->setContentsMargins(0, 5, 0, 0);
        transportBar->setCompactMode(false);
    }

    gridLayout->removeWidget(m_ribbon);
    gridLayout->removeWidget(groupStack);
    gridLayout->removeWidget(transportBar);
    QList<QWidget*> rows;
    switch (position) {
    case TTransportBar::kAboveRibbon:
        rows = {transportBar, m_ribbon, groupStack};
        break;
    case TTransportBar::kBelowEditArea:
        rows = {m_ribbon, groupStack, transportBar};
        break;
    case TTransportBar::kBelowRibbon:
        rows = {m_ribbon, transportBar, groupStack};
        break;
    default:
        rows = {m_ribbon, groupStack};
        break;
    }
    for (int row = 0; row < rows.size(); ++row)
        gridLayout->addWidget(rows.at(row), row, 0, 1, 1);
    gridLayout->invalidate();
    gridLayout->update();
}

// ---- The quick command bar

void TEditArea::fillQuickCommandBar()
{
    TQuickAccessBar* bar = m_ribbon ? m_ribbon->quickCommandBar() : nullptr;
    if (bar == nullptr)
        return;
    if (QToolButton* customize = bar->customizeButtonWidget()) {
        customize->setToolTip(tr("Customize Command Bar"));
        customize->setWhatsThis(tr("Define what buttons should be visible in the command bar."));
    }
    TActionRegistry* registry = mainWindow ? mainWindow->actionRegistry() : nullptr;
    // The registry makes a command's action on first use; unknown commands give none.
    const auto registered = [registry](const char* key) -> QAction* {
        return registry ? registry->createAction(TActionKey(key)) : nullptr;
    };
    // The main window builds its new-file and open-file menus on first use:
    // a click pops them up under the button at once.
    const auto popupMenuOf = [this, bar](QAction* action, bool newFiles) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        if (button == nullptr)
            return;
        button->setProperty("_cm_ForceNoPopupMenuArrow", true);
        connect(action, &QAction::triggered, button, [this, button, newFiles] {
            if (mainWindow == nullptr)
                return;
            const QPoint below = button->mapToGlobal(button->rect().bottomLeft());
            if (newFiles)
                mainWindow->PopupAlternateMenuAt(below);
            else
                mainWindow->PopupMenuAt(below);
        });
    };

    bool startupWindowAdded = false;
    if (QAction* action = registered("ActOpenStartupWindow")) {
        bar->addQuickAction(action, "StartupWindow", false);
        startupWindowAdded = true;
    }

    auto* newAction = new QAction(GetNamedIcon("new 16"), tr("New"), this);
    newAction->setWhatsThis(tr("Create new file."));
    bar->addQuickAction(newAction, "QuickNew", startupWindowAdded);
    popupMenuOf(newAction, true);

    auto* openAction = new QAction(GetNamedIcon("open 16"), tr("Open"), this);
    openAction->setWhatsThis(tr("Open an existing file."));
    bar->addQuickAction(openAction, "QuickOpen", false);
    popupMenuOf(openAction, false);

    if (QAction* action = registered("ActSave")) {
        action->setWhatsThis(tr("Save active file."));
        bar->addQuickAction(action, "QuickSave", true);
    }

    auto* saveAsAction = new QAction(GetNamedIcon("save_as 16"), tr("Save As"), this);
    saveAsAction->setWhatsThis(tr("Save the active file under a new name."));
    saveAsAction->setEnabled(false);
    connect(saveAsAction, &QAction::triggered, this, &TEditArea::_QuickSaveAs);
    connect(this, &TEditArea::signalNewFocusedDocument, saveAsAction,
            [saveAsAction](TDocument*, TDocument* newDocument) { saveAsAction->setEnabled(newDocument != nullptr); });
    bar->addQuickAction(saveAsAction, "QuickSaveAs", false);
    m_quickSaveAs = saveAsAction;

    const auto& exchangeDisabled = EditAreaHooks().exchangeDisabled;
    if (!(exchangeDisabled && exchangeDisabled())) {
        if (QAction* action = registered("ActTriggerDrovarnEventUpdate"))
            bar->addQuickAction(action, "TriggerSequencerUpdate", true);
    }
    if (QAction* action = registered("ActUndo2"))
        bar->addQuickAction(action, "QuickUndo", true);
    if (QAction* action = registered("ActRedo2"))
        bar->addQuickAction(action, "QuickRedo", false);
    if (QAction* action = registered("ActNavigateBackwards2"))
        bar->addQuickAction(action, "QuickBackwards", true);
    if (QAction* action = registered("ActNavigateForwards2"))
        bar->addQuickAction(action, "QuickForwards", false);

    m_ribbon->refreshLayout();
}

// ---- AEditArea

TDockSite* TEditArea::ea_dockSite() const
{
    return dockSite;
}

QRect TEditArea::ea_captionRect() const
{
    if (m_ribbon == nullptr)
        return {};
    QRect strip = m_ribbon->captionRect();
    strip.setLeft(0);
    strip.setRight(width() - 1);
    const bool barAbove = TTransportBar::position() == TTransportBar::kAboveRibbon && transportBar;
    const int shift = barAbove ? transportBar->height() : 0;
    return strip.adjusted(0, shift, 0, shift - 4);
}

QIcon TEditArea::ea_caption(QString& title) const
{
    TMetaDocument* meta = EditAreaMetaDocument(activeDocType);
    if (meta == nullptr)
        return {};
    title = meta->displayName().isEmpty() ? meta->pluralName() : meta->displayName();
    return meta->icon(const_cast<TEditArea*>(this));
}

QWidget* TEditArea::ea_activeTabGroup() const
{
    return activeTabGroup.data();
}

bool TEditArea::ea_setActiveTabGroup(QWidget* group, bool takeFocus)
{
    if (group == activeTabGroup.data())
        return false;
    if (QWidget* previous = activeTabGroup.data())
        previous->update();
    activeTabGroup = group;
    if (dockSite)
        dockSite->dockSpace()->setActiveTabGroup(dynamic_cast<ATabGroup*>(group));
    if (auto* area = qobject_cast<TFileItemTabbedArea*>(group))
        area->activateCurrentFile(takeFocus ? 1 : 0);
    return true;
}

void TEditArea::ea_clearTabSelection(TFileItemTabbedArea* except)
{
    if (groupStack == nullptr)
        return;
    for (int page = 0; page < groupStack->count(); ++page) {
        for (TFileItemTabbedArea* area : fileTabGroups(qobject_cast<TDockSite*>(groupStack->widget(page)))) {
            if (area != except)
                area->clearTabSelection();
        }
    }
}

QList<QVariant> TEditArea::ea_selectedItems() const
{
    // File tabs carry no check boxes in this program, so no group has a
    // selection to offer.
    return {};
}

TFileItemTabbedArea* TEditArea::ea_findTabbedArea(TFileItemId item) const
{
    for (TFileItemTabbedArea* area : fileTabGroups(dockSite)) {
        if (EditAreaTabIndexOf(area, item) >= 0)
            return area;
    }
    return nullptr;
}

void TEditArea::ea_dropView(const TDocViewPlacement& from, const TDocViewPlacement& to)
{
    if (from.place.area == to.place.area)
        return;
    TDocManager* manager = GetDocManager();
    TDocument* document = manager ? manager->documentBySessionId(from.documentId) : nullptr;
    TFileGroup* group = document ? from.fileGroup() : nullptr;
    TFileItem* item = group ? group->itemOfDocument(document) : nullptr;
    IDocView* view = item && document->hasViews() ? document->views().first() : nullptr;
    QWidget* viewWidget = view ? view->viewWidget() : nullptr;
    TDockSpace* space = viewWidget ? DockSpaceOf(viewWidget) : nullptr;
    auto* panel = dynamic_cast<APanel*>(viewWidget);
    if (space == nullptr || panel == nullptr)
        return;
    space->undock(panel, 0, false);
    _InsertedFileItem(item->id, to, true);
}

QByteArray TEditArea::saveContentState() const
{
    if (dockSite == nullptr)
        return {};
    try {
        TDockLayoutNode node;
        dockSite->dockSpace()->captureLayout(node);
        TArchiveSerializer writer(0, QByteArrayLiteral("Center"));
        node.write(writer, "sta");
        return writer.data();
    } catch (...) {
        return {};
    }
}

// ---- The activation sequence

void TEditArea::OnActivatedFileItem(TFileItemId item, bool takeFocus)
{
    std::unique_ptr<TTimedLogMarker> marker;
    if (BenchDocActivation().isInfoEnabled())
        marker = std::make_unique<TTimedLogMarker>(BenchDocActivation(), "TEditArea::OnActivatedFileItem");
    const auto checkpoint = [&marker](const char* text) {
        if (marker)
            marker->step(text);
    };
    const TEditAreaHooks& hooks = EditAreaHooks();

    // Kept alive until the sequence has let go of it.
    const TRetainPtr<TDocument> oldDocument(activeDocument.data());
    TDocument* old = oldDocument.get();

    TProject* project = GetProject();
    TFileItem* fileItem = project && item.isValid() ? project->findFileItem(item, TFileGroupId()) : nullptr;
    TDocument* document = fileItem ? fileItem->document() : nullptr;

    if (document != nullptr && old != nullptr && document == old && !forceActivation)
        return;
    forceActivation = false;

    IDocView* frontView = document && document->hasViews() ? document->views().first() : nullptr;
    QWidget* newView = frontView ? frontView->viewWidget() : nullptr;
    DefineActiveView(newView);
    checkpoint("After DefineActiveView");

    const int newType = document && document->type() ? document->type()->id() : 0;
    const bool typeChanged = newType != activeDocType;
    QWidget* backstage = mainWindow ? mainWindow->wk_backstageView() : nullptr;
    if (typeChanged) {
        activeDocType = newType;
        SetLogoPixmap();
        checkpoint("After SetLogoPixmap");
        if (TWindowManager* manager = GetWindowManager())
            manager->ConfigureMainWindowsForDocumentType(newType);
        checkpoint("After ConfigureMainWindowsForDocumentType");
        if (backstage && backstage->isVisible()) {
            if (hooks.configureBackstageForType)
                hooks.configureBackstageForType(backstage, newType);
            checkpoint("After BackstageView -> ConfigureForDocumentType2");
        }
        if (TTransportBar* bar = mainWindow && mainWindow->transportBar ? mainWindow->transportBar : transportBar)
            bar->ConfigureForDocType(newType);
        update(ea_captionRect());
        checkpoint("After transportBar()->ConfigureForDocType");
    }

    IDocView* oldFrontView = old && old->hasViews() ? old->views().first() : nullptr;
    if (old && hooks.disconnectDocumentActions)
        hooks.disconnectDocumentActions(old, oldFrontView);
    if (document && hooks.connectDocumentActions)
        hooks.connectDocumentActions(document);
    checkpoint("After doc->connectActions");

    emit signalNewFocusedDocument(old, document);
    checkpoint("After signalNewFocusedDocument");

    if (oldFrontView && hooks.frontViewChanged)
        hooks.frontViewChanged(oldFrontView, false);
    if (frontView) {
        if (hooks.frontViewChanged)
            hooks.frontViewChanged(frontView, true);
        const bool prevented = hooks.focusChangePrevented && hooks.focusChangePrevented();
        if (takeFocus && !prevented && newView)
            QMetaObject::invokeMethod(newView, "_SetFocusOnDefaultChildWidget", Qt::QueuedConnection);
    }
    checkpoint("After vw_frontViewChange");

    if (m_ribbon) {
        if (old)
            m_ribbon->rb_releaseDocument(old);
        m_ribbon->rb_configureForDocument(document);
    }
    checkpoint("After m_ribbon->rb_configureForDocument");

    if (backstage && backstage->isVisible()) {
        if (hooks.configureBackstageForDocument)
            hooks.configureBackstageForDocument(backstage, document);
        checkpoint("After BackstageView -> configureForDocInstance");
    }

    TActionRegistry* registry = mainWindow ? mainWindow->actionRegistry() : nullptr;
    if (typeChanged && registry)
        emit registry->signalNewDocType();
    checkpoint("After g_workspace->actionRegistry()->configureForDocType");
    if (registry)
        emit registry->signalActiveDocChange();
    if (mainWindow)
        emit mainWindow->signalActiveDocChange();
    checkpoint("After g_workspace->actionRegistry()->NotifyActiveDocChange");

    if (mainWindow)
        mainWindow->_UpdateTitle();

    activeDocument = document;
    pushVisitedView(newView);
}

void TEditArea::SetLogoPixmap()
{
    if (m_ribbon == nullptr)
        return;
    TMetaDocument* meta = EditAreaMetaDocument(activeDocType);
    const QIcon icon = meta ? meta->icon(this) : GetNamedIcon("Korvane 32");
    m_ribbon->setLogoPixmap(icon.pixmap(48, 48));
}

// ---- Visited views

void TEditArea::pushVisitedView(QWidget* view)
{
    if (view == nullptr || (!visitedViews.isEmpty() && visitedViews.last() == view))
        return;
    visitedViews.removeIf([view](const QPointer<QWidget>& entry) { return entry.isNull() || entry == view; });
    while (visitedViews.size() > kVisitedViewsLimit - 1)
        visitedViews.removeFirst();
    visitedViews.append(view);
}

QWidget* TEditArea::previousVisitedView(QWidget* current) const
{
    for (auto entry = visitedViews.crbegin(); entry != visitedViews.crend(); ++entry) {
        if (!entry->isNull() && entry->data() != current)
            return entry->data();
    }
    return nullptr;
}

QList<QWidget*> TEditArea::liveVisitedViews() const
{
    QList<QWidget*> views;
    for (const QPointer<QWidget>& entry : visitedViews) {
        if (!entry.isNull())
            views.append(entry.data());
    }
    return views;
}

// ---- The project's file items

void TEditArea::_ActivatedFileItem(TFileItemId item, BTakeFocus takeFocus)
{
    const TEditAreaActivationDepth depth;
    if (!depth.isOutermost())
        return;
    if (!item.isValid()) {
        OnActivatedFileItem(item, takeFocus.value());
        return;
    }
    for (TFileItemTabbedArea* area : fileTabGroups(dockSite)) {
        const int index = EditAreaTabIndexOf(area, item);
        if (index < 0)
            continue;
        EditAreaShowTab(area, index);
        OnActivatedFileItem(item, takeFocus.value());
        return;
    }
    TProject* project = GetProject();
    const TFileGroupId group = project ? project->fileGroupIdOfItem(item) : TFileGroupId();
    _InsertedFileItem(item, TDocViewPlacement::forPlace(group, TDockPlace()), true);
}

void TEditArea::_InsertedFileItem(TFileItemId item, TDocViewPlacement placement, bool setAsCurrentTab)
{
    if (placement.place.code == kPlaceNoTab)
        return;
    TProject* project = GetProject();
    TFileItem* fileItem = project ? project->findFileItem(item, TFileGroupId()) : nullptr;
    if (fileItem == nullptr)
        return;

    const int typeHint = fileItem->metaDocument ? fileItem->metaDocument->id() : 0;
    TDocViewPlacement resolved = placement;
    resolved.resolve(typeHint);
    if (!resolved.isValid() || resolved.place.area.isEmpty()) {
        resolved.setFileGroup(project->fileGroupIdOfItem(item));
        resolved.place = TDockPlace();
        resolved.resolve(typeHint);
    }

    TFileGroup* group = project->fileGroup(resolved.fileGroupId);
    if (group == nullptr)
        return;
    TDockSite* site = ensureDockSiteOfFileGroup(group);
    if (site == nullptr)
        return;
    TDockSpace* space = site->dockSpace();
    // A file must never be left without a tab: a group shown before any
    // tab group was made gets its first one now.
    if (fileTabGroups(site).isEmpty()) {
        if (TFileItemTabbedArea* area = newFileTabGroup({}, space))
            space->dock(area, TDockLocation(space, kDockIntoGroup, -1));
    }
    const QList<TFileItemTabbedArea*> areas = fileTabGroups(site);
    if (areas.isEmpty())
        return;
    for (TFileItemTabbedArea* area : areas)
        area->setFileGroupId(group->groupId());

    const TContentId contentId(QByteArrayLiteral("File"), QByteArray::number(qlonglong(item.value())));
    TFileItemTabbedArea* target = nullptr;
    int index = -1;
    for (TFileItemTabbedArea* area : areas) {
        if (!resolved.place.area.isEmpty() && area->areaKey() == resolved.place.area) {
            target = area;
            index = resolved.place.resolve(static_cast<const ATabGroup*>(area), contentId);
            break;
        }
    }
    if (target == nullptr)
        target = areas.first();

    target->tg_insertTabContent(index < 0 ? kPlaceEnd : index, TContent(contentId, QByteArray()), false);
    const int inserted = EditAreaTabIndexOf(target, item);
    if (!setAsCurrentTab || inserted < 0)
        return;
    EditAreaShowTab(target, inserted);
    OnActivatedFileItem(item, true);
}

void TEditArea::_ClosedProjectItem(const TFileItem* item, bool preserveDocAndView)
{
    if (item == nullptr || !item->isOpen)
        return;
    if (TDocument* document = item->document(); document && !preserveDocAndView && document->hasViews()) {
        document->views().first()->closeView();
        return;
    }
    TDockSite* site = dockSiteOfFileGroup(item->fileGroupId);
    if (site == nullptr)
        site = dockSite;
    for (TFileItemTabbedArea* area : fileTabGroups(site)) {
        const int index = EditAreaTabIndexOf(area, item->id);
        if (index >= 0) {
            area->tg_removeTabAt(index);
            return;
        }
    }
}

void TEditArea::_BeforeClosingProjectItems(TFileGroupId)
{
}

void TEditArea::_SelectedFileTab(int index)
{
    if (dockSite == nullptr || dockSite->dockSpace()->isRestoring())
        return;
    auto* area = qobject_cast<TFileItemTabbedArea*>(sender());
    const TFileItemId item = area ? area->fileItemIdAt(index) : TFileItemId();
    if (TProject* project = GetProject(); project && item.isValid())
        project->activateFileItem(item, false, BTakeFocus(true));
}

void TEditArea::_FocusChanged(QWidget*, QWidget* nowWidget)
{
    if (nowWidget == nullptr)
        return;
    for (QWidget* widget = nowWidget; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* view = qobject_cast<TDocView*>(widget)) {
            view->setLastFocusWidget(nowWidget);
            break;
        }
    }
    for (QWidget* widget = nowWidget; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* area = qobject_cast<TFileItemTabbedArea*>(widget)) {
            ea_setActiveTabGroup(area, false);
            break;
        }
    }
}

// ---- Project and playback

void TEditArea::onNewProject()
{
    QPointer<TEditArea> self(this);
    QTimer::singleShot(1000, this, [self] {
        TProject* project = GetProject();
        if (self == nullptr || project == nullptr || project->isBusy())
            return;
        self->storeFileGroupLayout(project->activeFileGroup());
        project->takeSnapshot();
    });
}

void TEditArea::onPlaybackStartOrStopped()
{
    refreshPlayingTab(playingDocument.data());
    const auto& playing = EditAreaHooks().playingObject;
    playingDocument = playing ? playing() : nullptr;
    refreshPlayingTab(playingDocument.data());
}

void TEditArea::refreshPlayingTab(QObject* object)
{
    auto* document = qobject_cast<TDocument*>(object);
    TProject* project = GetProject();
    if (document == nullptr || project == nullptr)
        return;
    const TFileItemId item = project->fileItemOfDocument(document);
    for (TFileItemTabbedArea* area : fileTabGroups(dockSite)) {
        const int index = EditAreaTabIndexOf(area, item);
        if (index >= 0) {
            area->tg_updateTab(index);
            return;
        }
    }
}

// ---- Backstage and saving

void TEditArea::_OpenBackstageNewPage()
{
    const TEditAreaHooks& hooks = EditAreaHooks();
    if (!hooks.openBackstagePage)
        return;
    TDocView* view = GetActiveDocView();
    const TDocument* document = view ? view->viewDocument() : nullptr;
    int subPage = 2;
    if (view && hooks.backstageSubPageOfType)
        subPage = hooks.backstageSubPageOfType(document && document->type() ? document->type()->id() : 0);
    hooks.openBackstagePage(mainWindow, 0, subPage);
}

void TEditArea::_OpenBackstageOpenPage()
{
    const TEditAreaHooks& hooks = EditAreaHooks();
    TDocView* view = GetActiveDocView();
    if (view == nullptr || !hooks.openBackstagePage)
        return;
    const TDocument* document = view->viewDocument();
    const int type = document && document->type() ? document->type()->id() : 0;
    hooks.openBackstagePage(mainWindow, 1, hooks.backstageSubPageOfType ? hooks.backstageSubPageOfType(type) : 2);
}

void TEditArea::_QuickSaveAs()
{
    TDocument* document = activeDocument.data();
    if (document == nullptr)
        return;
    const TEditAreaHooks& hooks = EditAreaHooks();
    if (hooks.montageSaveAs && hooks.montageSaveAs(document))
        return;
    if (mainWindow && mainWindow->wk_backstageView() && hooks.openBackstagePage) {
        const int type = document->type() ? document->type()->id() : 0;
        hooks.openBackstagePage(mainWindow, 3, hooks.backstageSubPageOfType ? hooks.backstageSubPageOfType(type) : 2);
        return;
    }
    if (mainWindow)
        mainWindow->wk_saveAs();
}

// ---- Qt

QSize TEditArea::sizeHint() const
{
    return {2000, 2000};
}

QSize TEditArea::minimumSizeHint() const
{
    return adjustForPending(defaultMinimumSize.expandedTo(AEditArea::minimumSizeHint()));
}

bool TEditArea::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        update();
    return AEditArea::event(event);
}

void TEditArea::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        SetLogoPixmap();
    AEditArea::changeEvent(event);
}

void TEditArea::paintEvent(QPaintEvent* event)
{
    AEditArea::paintEvent(event);
    const QRect strip = ea_captionRect();
    const int position = TTransportBar::position();
    QPainter painter(this);
    if (position == TTransportBar::kAboveRibbon && strip.top() > 0) {
        const QRect left(0, 0, 16, strip.top());
        const QRect right(width() - 16, 0, 16, strip.top());
        painter.fillRect(left, palette().color(QPalette::Dark));
        painter.fillRect(right, palette().color(QPalette::Dark));
        painter.setPen(Qt::black);
        painter.drawPoint(left.topLeft());
        painter.drawPoint(right.topRight());
    }
    const int bottom = position == TTransportBar::kBelowEditArea && transportBar ? transportBar->height() + 1 : 1;
    const QRect frame = QRect(QPoint(0, strip.bottom()), QPoint(width() - 1, height() - 1))
                            .marginsRemoved(QMargins(5, 5, 5, bottom));
    if (frame.isValid())
        painter.fillRect(frame, EditAreaFrameColor(this));
}

void TEditArea::dragEnterEvent(QDragEnterEvent* event)
{
    if (mainWindow == nullptr)
        return;
    mainWindow->wk_acceptDragEnter(event, ea_activeTabGroup());
    if (event->isAccepted())
        RecordDropAction(event);
}

void TEditArea::dragMoveEvent(QDragMoveEvent* event)
{
    if (mainWindow == nullptr)
        return;
    mainWindow->wk_acceptDragMove(event);
    if (event->isAccepted())
        RecordDropAction(event);
}

void TEditArea::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (mainWindow)
        mainWindow->wk_dragLeave(event);
}

void TEditArea::dropEvent(QDropEvent* event)
{
    TDeferredDrop drop(this, event);
    if (MayPostDrop(drop)) {
        drop.post();
        return;
    }
    dropNow(event);
}

void TEditArea::_postedDropEvent(TMimeDataPtr mimeData)
{
    TMimeData::replayDropEvent(mimeData.get(), [this](QDropEvent* event) { dropEvent(event); });
}

void TEditArea::dropNow(QDropEvent* event)
{
    if (mainWindow) {
        TProject* project = GetProject();
        const TFileGroupId group = project ? project->activeFileGroupId() : TFileGroupId();
        mainWindow->wk_drop(event, TDocViewPlacement::forPlace(group, TDockPlace(areaKey(), kPlaceEnd)));
    }
    ActivateWindowOf(this);
}
