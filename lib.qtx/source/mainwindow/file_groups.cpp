#include "lib.qtx/source/mainwindow/file_groups.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/containers/object_id.h"
#include "foundation/events/event_loop.h"
#include "lib.qtx/source/actions/action_caches.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_site_layout.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/tab_bar.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/docking/workspace.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/edit_area_hooks.h"
#include "lib.qtx/source/mainwindow/main_workspace.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/menus/menu.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QMetaType>
#include <QtCore/QUuid>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QAction>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include <array>

namespace {

// The stored layout of a file group: its dock-site layout in an archive of
// its own, kept opaque by the project.
constexpr char kFileGroupsLayoutArchive[] = "FileGroupLayout";
constexpr char kFileGroupsLayoutKey[] = "dsl";

constexpr char kFileGroupsMaximizeName[] = "Maximize";
constexpr char kFileGroupsSplitVerticallyName[] = "SplitVertically";
constexpr char kFileGroupsSplitHorizontallyName[] = "SplitHorizontally";
constexpr int kFileGroupsNoPriority = -1;

QList<TFileItemTabbedArea*> FileGroupsTabGroupsOf(const TDockSpace* space)
{
    QList<TFileItemTabbedArea*> groups;
    if (space == nullptr)
        return groups;
    for (ATabGroup* group : space->tabGroups()) {
        if (auto* area = dynamic_cast<TFileItemTabbedArea*>(group))
            groups.append(area);
    }
    return groups;
}

// The application's limit on file tab groups in one file group: what the
// primary screen's width allows, never more than 2 here.
int FileGroupsMaxTabGroups()
{
    int byScreen = 4;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int width = screen->availableGeometry().width();
        byScreen = width < 1920 ? 2 : width < 2560 ? 3 : 4;
    }
    return std::min(byScreen, 2);
}

// The nearest file tab group among the widget and its ancestors.
TFileItemTabbedArea* FileGroupsAreaAround(QWidget* widget)
{
    for (QWidget* current = widget; current != nullptr; current = current->parentWidget()) {
        if (auto* area = qobject_cast<TFileItemTabbedArea*>(current))
            return area;
    }
    return nullptr;
}

TFileItemTabbedArea* FileGroupsAreaOfSendingAction(QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    return action ? FileGroupsAreaAround(qobject_cast<QWidget*>(action->parent())) : nullptr;
}

const char* FileGroupsPrecedenceIconName(int options)
{
    if (options == kFileGroupsNoPriority)
        return "all 32";
    if (options != 0 && (options & (options - 1)) != 0)
        return "check_boxes 32";
    switch (options) {
    case 0x1:
        return "wave_ribbon 32";
    case 0x2:
        return "montage_ribbon 32";
    case 0x4:
        return "batch_processor_ribbon 32";
    case 0x20000000:
        return "script_ribbon 32";
    default:
        return nullptr;
    }
}

} // namespace

// ---- Stored layouts of file groups

TDockSiteLayout StoredFileGroupLayout(TFileGroup& group)
{
    TDockSiteLayout layout;
    const TEditAreaLayout& stored = group.layout();
    layout.id = stored.id;
    if (stored.arrangement.isEmpty())
        return layout;
    try {
        TArchiveDeserializer reader(0, stored.arrangement, false, false);
        TDockSiteLayout read;
        if (reader.valid() && reader.archiveName() == kFileGroupsLayoutArchive
            && read.read(reader, kFileGroupsLayoutKey)) {
            read.id = stored.id;
            return read;
        }
    } catch (...) {
    }
    return layout;
}

bool StoreFileGroupLayout(TFileGroup& group, const TDockSiteLayout& layout)
{
    try {
        TArchiveSerializer writer(0, QByteArray(kFileGroupsLayoutArchive));
        layout.write(writer, kFileGroupsLayoutKey);
        group.layout().arrangement = writer.data();
        return true;
    } catch (...) {
        return false;
    }
}

// ---- Free functions

bool FileTabGroupOptionsMatch(int options, EDocType docType, EFileItemTabbedAreaAffinity level)
{
    const uint32_t type = uint32_t(docType);
    const uint32_t mask = uint32_t(options);
    switch (level) {
    case EFileItemTabbedAreaAffinity::kExactMatch:
        return mask == type;
    case EFileItemTabbedAreaAffinity::kSharedTypeMatch:
        return options != kFileGroupsNoPriority && (mask & type) != 0;
    case EFileItemTabbedAreaAffinity::kAnyTypeMatch:
        return (mask & type) != 0;
    default:
        return false;
    }
}

TFileGroupId FileGroupOfDockSite(const TDockSite* site)
{
    // The site keeps the group's id in its project-item field.
    return site ? TFileGroupId(site->activeProjectItem().value()) : TFileGroupId();
}

TDockSite* CreateFileGroupDockSite(QWidget* parent)
{
    auto* site = new TDockSite(parent, false, QByteArray(kFileGroupDockSiteKey));
    site->acceptTag(QByteArrayLiteral("File"), false);
    site->dockSpace()->setAcceptsEmptyGroups(true);
    site->dockSpace()->setKeepSizes(true);
    return site;
}

TFileItemTabbedArea* FindBestFileItemTabbedAreaToHostDocument(TDockSpace& space, EDocType docType, bool force,
                                                              EFileItemTabbedAreaAffinity* level)
{
    auto* first = dynamic_cast<TFileItemTabbedArea*>(space.activeOrFirstTabGroup());
    const QList<TFileItemTabbedArea*> groups = FileGroupsTabGroupsOf(&space);
    constexpr std::array passes = {EFileItemTabbedAreaAffinity::kExactMatch,
                                   EFileItemTabbedAreaAffinity::kSharedTypeMatch,
                                   EFileItemTabbedAreaAffinity::kAnyTypeMatch};
    for (const EFileItemTabbedAreaAffinity pass : passes) {
        TFileItemTabbedArea* found = nullptr;
        if (first && FileTabGroupOptionsMatch(first->options(), docType, pass)) {
            found = first;
        } else {
            for (TFileItemTabbedArea* group : groups) {
                if (FileTabGroupOptionsMatch(group->options(), docType, pass)) {
                    found = group;
                    break;
                }
            }
        }
        if (found) {
            if (level)
                *level = pass;
            return found;
        }
    }
    if (level)
        *level = EFileItemTabbedAreaAffinity::kNoMatch;
    return force ? first : nullptr;
}

QByteArray FindHostTabGroupKeyInDockSite(TDockSite* site, EDocType docType, bool force)
{
    if (site == nullptr)
        return {};
    TFileItemTabbedArea* area = FindBestFileItemTabbedAreaToHostDocument(*site->dockSpace(), docType, force);
    return area ? area->areaKey() : QByteArray();
}

void RegisterFileGroupMetaTypes()
{
    static const bool registered = [] {
        RegisterProjectIdTypes();
        RegisterPlacementMetaTypes();
        qRegisterMetaType<TFileGroup*>("TFileGroup*");
        qRegisterMetaType<TFileItemTabbedArea*>("TFileItemTabbedArea*");
        return true;
    }();
    (void)registered;
}

// ---- The edit area's file-group operations

QList<TFileItemTabbedArea*> TEditArea::fileTabGroups(const TDockSite* site) const
{
    return FileGroupsTabGroupsOf(site ? site->dockSpace() : nullptr);
}

TDockSite* TEditArea::dockSiteOfFileGroup(TFileGroupId id, int* pageIndex) const
{
    if (pageIndex)
        *pageIndex = -1;
    if (groupStack == nullptr)
        return nullptr;
    for (int page = 0; page < groupStack->count(); ++page) {
        auto* site = qobject_cast<TDockSite*>(groupStack->widget(page));
        if (site && FileGroupOfDockSite(site) == id) {
            if (pageIndex)
                *pageIndex = page;
            return site;
        }
    }
    return nullptr;
}

TDockSite* TEditArea::ensureDockSiteOfFileGroup(TFileGroup* group)
{
    if (group == nullptr || groupStack == nullptr)
        return nullptr;
    if (TDockSite* site = dockSiteOfFileGroup(group->groupId()))
        return site;
    TDockSite* site = CreateFileGroupDockSite(this);
    site->setActiveProjectItem(TFileItemId(group->groupId().value()));
    applyStoredLayout(site, group, true, true);
    groupStack->addWidget(site);
    return site;
}

void TEditArea::applyStoredLayout(TDockSite* site, TFileGroup* group, bool pendingInFileAreas, bool blockTabSignals)
{
    // Applying clears the site first: a group that never stored a layout
    // keeps what its site holds (its views included).
    if (group->layout().arrangement.isEmpty())
        return;
    site->applyLayout(StoredFileGroupLayout(*group), pendingInFileAreas, blockTabSignals);
}

void TEditArea::instantiateActiveProjectTabGroups(TFileItemId fileItemToActivate, bool reset)
{
    bool apply = false;
    if (!tabGroupsInstantiated || reset) {
        tabGroupsInstantiated = true;
        apply = true;
    }
    TProject* project = GetProject();
    TFileGroup* group = project ? project->activeFileGroup() : nullptr;
    if (group == nullptr || groupStack == nullptr)
        return;

    if (FileGroupOfDockSite(dockSite) != group->groupId()) {
        if (TDockSite* site = dockSiteOfFileGroup(group->groupId())) {
            dockSite = site;
            groupStack->setCurrentWidget(site);
            if (apply)
                applyStoredLayout(site, group, true, false);
        } else {
            site = CreateFileGroupDockSite(this);
            site->setActiveProjectItem(TFileItemId(group->groupId().value()));
            groupStack->addWidget(site);
            groupStack->setCurrentWidget(site);
            dockSite = site;
            applyStoredLayout(site, group, true, false);
        }
    } else if (apply) {
        applyStoredLayout(dockSite, group, true, false);
    }

    TDockSpace* space = dockSite->dockSpace();
    if (space->tabGroups().isEmpty()) {
        createTabGroupsForLayout(group->pendingLayoutRequest());
        group->setPendingLayoutRequest(0);
    }

    stampOwnerFileGroup();
    insertMissingFileTabs();

    if (space->numberFileItems())
        project->sortGroup(group->groupId());

    TFileItemTabbedArea* target = ea_findTabbedArea(fileItemToActivate);
    if (target) {
        for (int index = 0; index < target->count(); ++index) {
            if (target->fileItemIdAt(index) == fileItemToActivate) {
                const TScopedSignalBlocker quiet(target->tabBar(), true);
                target->tg_setCurrentIndex(index);
                break;
            }
        }
    } else {
        target = dynamic_cast<TFileItemTabbedArea*>(space->activeTabGroup());
    }

    if (target == nullptr) {
        for (TFileItemTabbedArea* area : fileTabGroups(dockSite)) {
            if (area->count() > 0) {
                project->activateActiveItemOr(area->fileItemIdAt(0));
                break;
            }
        }
    } else if (!ea_setActiveTabGroup(target, true)) {
        target->activateCurrentFile(1);
    }

    for (TFileItemTabbedArea* area : fileTabGroups(dockSite)) {
        const int current = area->currentIndex();
        if (current == -1)
            continue;
        if (area->tg_isTabPending(current) || area->currentWidget() == nullptr)
            area->showTabQuietly(current);
        if (auto* view = qobject_cast<TDocView*>(area->currentWidget())) {
            if (const auto& notify = EditAreaHooks().viewBecameCurrent)
                notify(view);
        }
    }

    refreshEmptyAreaButtons();

    if (attachedWidgetCount() > 0) {
        setUpdatesEnabled(false);
        PumpEventLoop("void __cdecl TEditArea::instantiateActiveProjectTabGroups(const class TDockSiteLayout *,class "
                      "TObjectId<class TFileItem>,struct TStrongBool<class BReset_tag>)",
                      1, QEventLoop::ExcludeUserInputEvents);
        showAttachedWidgets();
        setUpdatesEnabled(true);
    }
}

void TEditArea::storeFileGroupLayout(TFileGroup* group)
{
    if (group == nullptr)
        return;
    // Only the group's own dock site describes it; a group never shown
    // keeps the layout it has.
    TDockSite* site = dockSiteOfFileGroup(group->groupId());
    if (site == nullptr)
        return;
    TDockSiteLayout layout = StoredFileGroupLayout(*group);
    site->captureLayout(layout);
    if (!StoreFileGroupLayout(*group, layout))
        qWarning() << "The layout of a file group could not be stored";
}

void TEditArea::storeActiveFileGroupLayout()
{
    if (TProject* project = GetProject())
        storeFileGroupLayout(project->activeFileGroup());
}

TFileItemTabbedArea* TEditArea::newFileTabGroup(const QByteArray& customData, TDockSpace* space)
{
    const auto& factory = DockSpaceHooks().createTabGroup;
    if (!factory || space == nullptr)
        return nullptr;
    ATabGroup* group = factory(QUuid::createUuid().toByteArray(), customData, space);
    auto* area = dynamic_cast<TFileItemTabbedArea*>(group);
    if (area == nullptr && group != nullptr)
        delete group->areaWidget();
    return area;
}

QList<ATabGroup*> TEditArea::createTabGroupsForLayout(int kind)
{
    if (dockSite == nullptr)
        return {};
    TDockSpace* space = dockSite->dockSpace();
    const auto options = [](int value) { return TFileItemTabbedArea::writeOptions(value); };
    const auto dockNew = [&](const QByteArray& custom, ADockArea* target, EDockPosition position) {
        TFileItemTabbedArea* area = newFileTabGroup(custom, space);
        if (area)
            space->dock(area, TDockLocation(target, position, -1));
        return area;
    };

    switch (kind) {
    case kFileGroupLayoutTwoHorz:
        dockNew({}, space, kDockIntoGroup);
        dockNew(options(0x1), space, kDockBottom);
        break;
    case kFileGroupLayoutTwoVert:
        dockNew({}, space, kDockIntoGroup);
        dockNew(options(0x1), space, kDockRight);
        break;
    case kFileGroupLayoutThreeHorz: {
        dockNew(options(0x2), space, kDockIntoGroup);
        TFileItemTabbedArea* below = dockNew(options(0x1), space, kDockBottom);
        if (below)
            dockNew({}, below, kDockRight);
        break;
    }
    case kFileGroupLayoutThreeVert:
        dockNew(options(0x2), space, kDockIntoGroup);
        dockNew(options(0x1), space, kDockBottom);
        dockNew({}, space, kDockBottom);
        break;
    case kFileGroupLayoutThreeExt:
        dockNew(options(0x2), space, kDockIntoGroup);
        dockNew(options(0x1), space, kDockBottom);
        dockNew({}, space, kDockLeft);
        break;
    default:
        dockNew({}, space, kDockIntoGroup);
        break;
    }
    return space->tabGroups();
}

void TEditArea::stampOwnerFileGroup()
{
    TProject* project = GetProject();
    const TFileGroupId id = project ? project->activeFileGroupId() : TFileGroupId();
    for (TFileItemTabbedArea* area : fileTabGroups(dockSite))
        area->setFileGroupId(id);
}

void TEditArea::insertMissingFileTabs()
{
    TProject* project = GetProject();
    TFileGroup* group = project ? project->activeFileGroup() : nullptr;
    if (group == nullptr)
        return;
    // A copy: an insertion may change the group's list.
    const QList<TFileItem*> items = group->items();
    QList<TFileItemId> missing;
    for (const TFileItem* item : items) {
        if (item->isOpen && ea_findTabbedArea(item->id) == nullptr)
            missing.append(item->id);
    }
    for (const TFileItemId id : missing)
        _InsertedFileItem(id, TDocViewPlacement::makeDefault(), false);
}

void TEditArea::refreshEmptyAreaButtons()
{
    // The tab-bar update also shows or hides each group's placeholder form.
    for (TFileItemTabbedArea* area : fileTabGroups(dockSite))
        area->updateTabBar();
}

void TEditArea::noteFileGroupLayoutChanged()
{
    QPointer<TEditArea> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
            TProject* project = GetProject();
            TFileGroup* group = project ? project->activeFileGroup() : nullptr;
            if (self == nullptr || group == nullptr)
                return;
            emit group->signalIsDirty();
            self->storeFileGroupLayout(group);
        },
        Qt::QueuedConnection);
}

APanel* TEditArea::findPanelByKey(const QByteArray& contentKey) const
{
    return dockSite ? dockSite->dockSpace()->findPanel(contentKey) : nullptr;
}

int TEditArea::removeEmptyTabGroup(TFileItemTabbedArea* group)
{
    if (group == nullptr || dockSite == nullptr)
        return 0;
    if (group->count() > 0)
        return group->count();
    TDockSpace* space = dockSite->dockSpace();
    if (!space->tabGroups().contains(group))
        return 0;
    space->undock(group, 1, false);
    space->setActiveTabGroup(dynamic_cast<ATabGroup*>(activeTabGroup.data()));
    refreshEmptyAreaButtons();
    noteFileGroupLayoutChanged();
    return 0;
}

void TEditArea::splitTabGroup(TFileItemTabbedArea* reference, int position)
{
    if (reference == nullptr)
        reference = FileGroupsAreaOfSendingAction(sender());
    if (reference == nullptr || dockSite == nullptr)
        return;
    TDockSpace* space = dockSite->dockSpace();
    if (!space->tabGroups().contains(reference))
        return;
    TFileItemTabbedArea* area = newFileTabGroup({}, space);
    if (area == nullptr)
        return;
    space->dock(area, TDockLocation(reference, EDockPosition(position), -1));
    space->setActiveTabGroup(dynamic_cast<ATabGroup*>(activeTabGroup.data()));
    stampOwnerFileGroup();
    refreshEmptyAreaButtons();
    noteFileGroupLayoutChanged();
}

void TEditArea::_SplitHorizontally(TFileItemTabbedArea* reference)
{
    splitTabGroup(reference, kDockBottom);
}

void TEditArea::_SplitVertically(TFileItemTabbedArea* reference)
{
    splitTabGroup(reference, kDockRight);
}

// ---- New file groups

void TEditArea::newFileGroup(int kind)
{
    if (QWidget* window = mainWindowWidget())
        HideBackstage(window, 0);
    TProject* project = GetProject();
    if (project == nullptr)
        return;
    TFileGroup* group = project->createFileGroup(kind, TFileGroupId(GenerateObjectId()), false);
    if (group == nullptr)
        return;
    project->setActiveFileGroup(group->groupId(), false);
    if (mainWindow)
        mainWindow->instantiateProjectTabGroups();
    else
        instantiateActiveProjectTabGroups(TFileItemId(), false);
}

void TEditArea::_NewAsActiveFileGroup() { newFileGroup(kFileGroupLayoutAsActive); }
void TEditArea::_NewSingleTabGroup() { newFileGroup(kFileGroupLayoutSingle); }
void TEditArea::_NewTwoTabGroupsHorz() { newFileGroup(kFileGroupLayoutTwoHorz); }
void TEditArea::_NewTwoTabGroupsVert() { newFileGroup(kFileGroupLayoutTwoVert); }
void TEditArea::_NewThreeTabGroupsHorz() { newFileGroup(kFileGroupLayoutThreeHorz); }
void TEditArea::_NewThreeTabGroupsVert() { newFileGroup(kFileGroupLayoutThreeVert); }
void TEditArea::_NewThreeTabGroupsExt() { newFileGroup(kFileGroupLayoutThreeExt); }

// ---- The tab-group menu and file type precedence

namespace {

// The group's action of that name; made (and created set) on first use.
QAction* FileGroupsNamedAction(TFileItemTabbedArea* group, const char* name, const QString& text, const char* icon,
                               const QString& whatsThis, bool* created)
{
    *created = false;
    TActionCacheBA* cache = group->actionCacheBA();
    if (cache)
        if (QAction* action = cache->find(QByteArray(name)))
            return action;
    *created = true;
    auto* action = new QAction(GetNamedIcon(icon), text, group);
    action->setObjectName(QString::fromLatin1(name));
    action->setData(QByteArray(name));
    action->setWhatsThis(whatsThis);
    if (cache)
        cache->add(action);
    return action;
}

QAction* FileGroupsPrecedenceAction(TFileItemTabbedArea* group, int value, const QString& text, const QIcon& icon,
                                    const QString& whatsThis)
{
    TActionCacheInt* cache = group->actionCacheInt();
    if (cache)
        if (QAction* action = cache->find(value))
            return action;
    auto* action = new QAction(icon, text, group);
    action->setData(value);
    action->setCheckable(true);
    action->setIconVisibleInMenu(false);
    action->setWhatsThis(whatsThis);
    if (cache)
        cache->add(action);
    return action;
}

void FileGroupsAddPrecedenceEntries(TEditArea* editArea, TMenu* menu, TFileItemTabbedArea* group)
{
    menu->addSection(QCoreApplication::translate("TEditArea", "File Type Precedence"));
    QAction* none = FileGroupsPrecedenceAction(
        group, kFileGroupsNoPriority, QCoreApplication::translate("TFileItemTabbedArea", "No Priority"),
        GetNamedIcon("all 16"),
        QCoreApplication::translate("UI", "This file tab group has no precedence on the file type to display."));
    QObject::connect(none, &QAction::triggered, editArea, &TEditArea::_SetTabGroupAffinity, Qt::UniqueConnection);
    menu->addAction(none);
    if (TDocManager* manager = GetDocManager()) {
        for (const EDocType type : {EDocType::Wave, EDocType::AudioMontage}) {
            TMetaDocument* meta = manager->metaDocumentById(DocTypeId(type));
            if (meta == nullptr)
                continue;
            QAction* action = FileGroupsPrecedenceAction(
                group, DocTypeId(type), meta->displayName(), meta->icon(group),
                QCoreApplication::translate("UI", "Files of this type are opened first in this file tab group."));
            QObject::connect(action, &QAction::triggered, editArea, &TEditArea::_SetTabGroupAffinity,
                             Qt::UniqueConnection);
            menu->addAction(action);
        }
    }
    editArea->refreshPrecedenceButton(group);
}

} // namespace

TMenu* TEditArea::createTabGroupMenu(QWidget* widget)
{
    auto* group = qobject_cast<TFileItemTabbedArea*>(widget);
    if (group == nullptr)
        return nullptr;
    auto* menu = new TMenu(TMenu::PopupMenu, group);
    connect(menu, &QMenu::aboutToShow, this, &TEditArea::_AboutToShowTabGroupMenu);

    bool created = false;
    QPointer<TFileItemTabbedArea> guarded(group);
    QAction* maximize = FileGroupsNamedAction(
        group, kFileGroupsMaximizeName,
        QCoreApplication::translate("TFileItemTabbedArea", "Hide Other File Tab Groups"), "maximize 16",
        QCoreApplication::translate("UI", "If the edit area is divided in several file tab groups, you can choose to "
                                          "display one or all of them."),
        &created);
    if (created) {
        connect(maximize, &QAction::triggered, this, [guarded, maximize] {
            TWindowManager* manager = GetWindowManager();
            if (guarded == nullptr || manager == nullptr)
                return;
            manager->ToggleMaximize(guarded.data());
            maximize->setText(manager->IsAreaMaximized(guarded.data())
                                  ? QCoreApplication::translate("TFileItemTabbedArea", "Show Other File Tab Groups")
                                  : QCoreApplication::translate("TFileItemTabbedArea", "Hide Other File Tab Groups"));
        });
    }
    menu->addAction(maximize);

    QAction* splitVertically = FileGroupsNamedAction(
        group, kFileGroupsSplitVerticallyName,
        QCoreApplication::translate("TFileItemTabbedArea", "Create a Tab Group (Split Vertically)"), "layout2v 16",
        QCoreApplication::translate("UI", "Create a new tab group to the right of the active tab group."), &created);
    if (created)
        connect(splitVertically, &QAction::triggered, this, [this, guarded] { _SplitVertically(guarded.data()); });
    menu->addAction(splitVertically);

    QAction* splitHorizontally = FileGroupsNamedAction(
        group, kFileGroupsSplitHorizontallyName,
        QCoreApplication::translate("TFileItemTabbedArea", "Create a Tab Group (Split Horizontally)"), "layout2h 16",
        QCoreApplication::translate("UI", "Create a new tab group below the active tab group."), &created);
    if (created)
        connect(splitHorizontally, &QAction::triggered, this, [this, guarded] { _SplitHorizontally(guarded.data()); });
    menu->addAction(splitHorizontally);

    FileGroupsAddPrecedenceEntries(this, menu, group);
    return menu;
}

TMenu* TEditArea::createPrecedenceMenu(QWidget* widget)
{
    auto* group = qobject_cast<TFileItemTabbedArea*>(widget);
    if (group == nullptr)
        return nullptr;
    auto* menu = new TMenu(TMenu::PopupMenu, group);
    FileGroupsAddPrecedenceEntries(this, menu, group);
    return menu;
}

void TEditArea::_AboutToShowTabGroupMenu()
{
    auto* menu = qobject_cast<QMenu*>(sender());
    if (menu == nullptr || dockSite == nullptr)
        return;
    const int count = int(dockSite->dockSpace()->tabGroups().size());
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (name == QLatin1String(kFileGroupsSplitVerticallyName)
            || name == QLatin1String(kFileGroupsSplitHorizontallyName))
            action->setEnabled(count < FileGroupsMaxTabGroups());
        else if (name == QLatin1String(kFileGroupsMaximizeName))
            action->setEnabled(count > 1);
    }
}

void TEditArea::_SetTabGroupAffinity()
{
    auto* action = qobject_cast<QAction*>(sender());
    TFileItemTabbedArea* group = action ? FileGroupsAreaAround(qobject_cast<QWidget*>(action->parent())) : nullptr;
    if (group == nullptr)
        return;
    const int value = action->data().toInt();
    int options = kFileGroupsNoPriority;
    if (value != kFileGroupsNoPriority) {
        options = group->options() == kFileGroupsNoPriority ? 0 : group->options();
        if (action->isChecked())
            options |= value;
        else
            options &= ~value;
        TDocManager* manager = GetDocManager();
        const int offered = manager ? int(manager->fileTypeMask()) : 0;
        if (options == 0 || options == offered)
            options = kFileGroupsNoPriority;
    }
    group->setOptions(options);
    refreshPrecedenceButton(group);
    noteFileGroupLayoutChanged();
}

void TEditArea::refreshPrecedenceButton(TFileItemTabbedArea* group)
{
    if (group == nullptr)
        return;
    const int options = group->options();
    if (TActionCacheInt* cache = group->actionCacheInt()) {
        if (QAction* none = cache->find(kFileGroupsNoPriority))
            none->setChecked(options == kFileGroupsNoPriority);
        if (TDocManager* manager = GetDocManager()) {
            for (TMetaDocument* type : manager->fileTypes(false)) {
                if (QAction* action = cache->find(type->id()))
                    action->setChecked(options != kFileGroupsNoPriority && (options & type->id()) != 0);
            }
        }
    }
    if (QToolButton* button = group->placeholderCenterButton()) {
        if (const char* icon = FileGroupsPrecedenceIconName(options))
            button->setIcon(GetNamedIcon(icon));
    }
}

// ---- Host search

QByteArray TEditArea::FindHostTabGroupKey(EDocType docType, bool force, TFileGroupId* group) const
{
    constexpr std::array levels = {EFileItemTabbedAreaAffinity::kExactMatch,
                                   EFileItemTabbedAreaAffinity::kSharedTypeMatch,
                                   EFileItemTabbedAreaAffinity::kAnyTypeMatch};
    for (const EFileItemTabbedAreaAffinity level : levels) {
        const QByteArray key = FindHostTabGroupKeyAtLevel(docType, false, group, level);
        if (!key.isEmpty())
            return key;
    }
    if (force)
        return FindHostTabGroupKeyAtLevel(docType, true, group, EFileItemTabbedAreaAffinity::kAnyTypeMatch);
    return {};
}

QByteArray TEditArea::FindHostTabGroupKeyAtLevel(EDocType docType, bool force, TFileGroupId* group,
                                                 EFileItemTabbedAreaAffinity level) const
{
    const auto trySite = [&](TDockSite* site) -> QByteArray {
        EFileItemTabbedAreaAffinity found = EFileItemTabbedAreaAffinity::kNoMatch;
        TFileItemTabbedArea* area =
            FindBestFileItemTabbedAreaToHostDocument(*site->dockSpace(), docType, force, &found);
        if (area == nullptr || (found != level && !force))
            return {};
        if (group)
            *group = FileGroupOfDockSite(site);
        return area->areaKey();
    };

    if (dockSite) {
        const QByteArray key = trySite(dockSite);
        if (!key.isEmpty())
            return key;
    }
    if (groupStack) {
        for (int page = 0; page < groupStack->count(); ++page) {
            auto* site = qobject_cast<TDockSite*>(groupStack->widget(page));
            if (site == nullptr || site == dockSite)
                continue;
            const QByteArray key = trySite(site);
            if (!key.isEmpty())
                return key;
        }
    }
    if (TProject* project = GetProject()) {
        for (TFileGroup* fileGroup : project->fileGroups()) {
            if (dockSiteOfFileGroup(fileGroup->groupId()) != nullptr)
                continue;
            const TDockSiteLayout stored = StoredFileGroupLayout(*fileGroup);
            const auto [key, found] =
                TFileItemTabbedArea::findAreaForDocumentType(stored.dockSpace, int(uint32_t(docType)), force);
            if (!key.isEmpty() && found == level) {
                if (group)
                    *group = fileGroup->groupId();
                return key;
            }
        }
    }
    return {};
}
