#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/popup_widget_handler.h"
#include "lib.qtx/source/docking/tab_bar.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "lib.qtx/source/docking/workspace.h"
#include "lib.qtx/source/document_ui/recent_file_menus.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area_hooks.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/menus/menu.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <memory>

namespace {

QString FileTabMenuText(const char* text)
{
    return QCoreApplication::translate("TDocument", text);
}

void FileTabMenuRun(QMenu* menu, const QPoint& position)
{
    if (const auto& run = TabGroupHooks().runMenu)
        run(menu, position);
    else
        menu->exec(position);
}

bool FileTabMenuRestricted()
{
    const auto& restricted = TabGroupHooks().isApplicationRestricted;
    return restricted && restricted();
}

// Closes the items one after the other; a document that refuses to close
// (the user cancelled its question) ends the procedure.
void FileTabMenuCloseItems(const QList<TFileItemId>& ids)
{
    TProject* project = GetProject();
    if (project == nullptr)
        return;
    for (const TFileItemId id : ids) {
        if (project->findFileItem(id, TFileGroupId()) != nullptr && !project->closeFileItem(id, true, 0))
            return;
    }
}

// The items of the tabs of every file tab area beside this one (the whole
// dock space), in area and tab order.
QList<TFileItem*> FileTabMenuItemsBeside(const TFileItemTabbedArea* area)
{
    TDockSpace* space = DockSpaceOf(const_cast<TFileItemTabbedArea*>(area));
    if (space == nullptr)
        return area->fileItemsInTabOrder();
    QList<TFileItem*> items;
    for (ATabGroup* group : space->tabGroups()) {
        if (auto* other = dynamic_cast<TFileItemTabbedArea*>(group))
            items += other->fileItemsInTabOrder();
    }
    return items;
}

struct TFileTabCopyEntry
{
    const char* label;
    int kind;
    bool separatorBefore;
};

constexpr TFileTabCopyEntry kFileTabCopyEntries[] = {
    {"Full File Path", 0, false},
    {"Folder Path", 1, true},
    {"Folder Name", 2, false},
    {"File Name", 3, true},
    {"File Name Without Extension", 4, false},
};

void FileTabMenuAddCopyEntries(TMenu* menu, TDocument* document)
{
    TMenu* copy = menu->addSubMenu(GetNamedIcon("copy 16"), FileTabMenuText("Copy to Clipboard"));
    const bool hasFile = document != nullptr && document->hasFilePath();
    QPointer<TDocument> guarded(document);
    for (const TFileTabCopyEntry& entry : kFileTabCopyEntries) {
        if (entry.separatorBefore)
            copy->addSeparator();
        QString text = FileTabMenuText(entry.label);
        if (hasFile)
            text += u'\t' + document->fileNameText(entry.kind);
        QAction* action = copy->addAction(text);
        QObject::connect(action, &QAction::triggered, copy, [guarded, kind = entry.kind] {
            if (guarded)
                guarded->copyFileNameText(kind);
        });
    }
    copy->setEnabled(hasFile);
    if (QAction* menuAction = copy->menuAction())
        menuAction->setEnabled(hasFile);
}

} // namespace

// ---- The empty-area menu

TMenu* TFileItemTabbedArea::createEmptyAreaMenu(QWidget* parent)
{
    auto* menu = new TMenu(TMenu::PopupMenu, parent);
    TDocView* view = currentDocView();
    QPointer<TDocument> document(view != nullptr ? view->viewDocument() : nullptr);
    QAction* newBased = menu->addAction(GetNamedIcon("new 16"), FileTabMenuText("New (Based on Active File)"));
    connect(newBased, &QAction::triggered, menu, [document] {
        if (auto* workspace = qobject_cast<TWorkspace*>(GetMainWindow()))
            workspace->wk_quickNewDocument(document.data());
    });
    QAction* open = menu->addAction(GetNamedIcon("open 16"), FileTabMenuText("Open..."));
    connect(open, &QAction::triggered, menu, [] {
        if (auto* workspace = qobject_cast<TWorkspace*>(GetMainWindow()))
            workspace->wk_open();
    });
    if (document != nullptr && document->type() != nullptr) {
        for (QAction* action : {newBased, open})
            action->setProperty("_cm_BackstageSubPage", document->type()->key());
    }
    menu->addSeparator();
    if (TDocManager* manager = GetDocManager())
        updateFileMenu(manager->history(), MainWindowRegistry(), menu, uint32_t(m_options), ESelectionCap::Single,
                       false);
    return menu;
}

void TFileItemTabbedArea::execEmptyAreaMenu(const QPoint& globalPosition, TPopupWidgetHandler* popupHandler)
{
    std::unique_ptr<TMenu> menu(createEmptyAreaMenu(this));
    if (popupHandler != nullptr)
        popupHandler->setAttachedMenu(menu.get());
    FileTabMenuRun(menu.get(), globalPosition);
}

// ---- The file tab menu

TFileItemTabbedAreaContextMenuHandler* TFileItemTabbedAreaContextMenuHandler::instance()
{
    static TFileItemTabbedAreaContextMenuHandler handler;
    return &handler;
}

void TFileItemTabbedAreaContextMenuHandler::showTabMenu(QWidget* parent, TTabBar* tabBar, int index,
                                                        const QPoint& globalPosition,
                                                        TPopupWidgetHandler* popupHandler)
{
    if (FileTabMenuRestricted() || tabBar == nullptr)
        return;
    auto* area = qobject_cast<TFileItemTabbedArea*>(tabBar->group());
    if (area == nullptr)
        return;
    if (index < 0) {
        area->execEmptyAreaMenu(globalPosition, nullptr);
        return;
    }
    TProject* project = GetProject();
    const TFileItemId id = area->fileItemIdAt(index);
    TFileItem* item = project != nullptr && id.isValid() ? project->findFileItem(id, TFileGroupId()) : nullptr;
    if (item == nullptr)
        return;
    TMetaDocument* type = item->metaDocument;
    TDocument* document = item->document();
    QPointer<TDocument> guarded(document);

    auto menu = std::make_unique<TMenu>(TMenu::PopupMenu, parent != nullptr ? parent : area);
    if (tabBar->isHidden())
        menu->addSection(tabBar->tabText(index));
    menu->addSeparator();
    const auto& addEntries = FileItemTabbedAreaHooks().addDocumentEntries;
    if (addEntries && addEntries(menu.get(), type, document, {id}))
        menu->addSeparator();

    QAction* close = menu->addAction(GetNamedIcon("cancel 16"), FileTabMenuText("Close"));
    QObject::connect(close, &QAction::triggered, menu.get(), [id] {
        if (TProject* current = GetProject())
            current->closeFileItemTab(id, TFileItemId());
    });
    QAction* others = menu->addAction(FileTabMenuText("Close All But This"));
    others->setEnabled(tabBar->count() >= 2);
    QPointer<TFileItemTabbedArea> guardedArea(area);
    QObject::connect(others, &QAction::triggered, menu.get(), [guardedArea, id] {
        if (guardedArea == nullptr)
            return;
        QList<TFileItemId> ids;
        for (const TFileItem* other : guardedArea->fileItemsInTabOrder()) {
            if (other->id != id)
                ids.append(other->id);
        }
        FileTabMenuCloseItems(ids);
    });
    QAction* allOfType = menu->addAction(
        FileTabMenuText("Close All %1").arg(type != nullptr ? type->displayName() : QString()));
    QObject::connect(allOfType, &QAction::triggered, menu.get(), [guardedArea, type] {
        if (guardedArea == nullptr)
            return;
        QList<TFileItemId> ids;
        for (const TFileItem* other : FileTabMenuItemsBeside(guardedArea)) {
            if (other->metaDocument == type)
                ids.append(other->id);
        }
        FileTabMenuCloseItems(ids);
    });

    menu->addSeparator();
    QAction* info = menu->addAction(GetNamedIcon("info 16"), FileTabMenuText("Info"));
    QObject::connect(info, &QAction::triggered, menu.get(), [guarded] {
        if (const auto& show = FileItemTabbedAreaHooks().showDocumentInformation)
            show();
        else if (guarded)
            guarded->doc_showInfo();
    });
    QAction* reveal = menu->addAction(GetNamedIcon("explore 16"), FileTabMenuText("Reveal in $Explorer$"));
    reveal->setEnabled(document != nullptr && document->hasFilePath());
    QObject::connect(reveal, &QAction::triggered, menu.get(), [guarded] {
        if (guarded)
            guarded->revealInFileManager();
    });
    FileTabMenuAddCopyEntries(menu.get(), document);

    if (type != nullptr) {
        menu->addSeparator();
        TMenu* recent = menu->addSubMenu(
            type->icon(menu.get()), QCoreApplication::translate("Command", type->recentListName().constData()));
        if (TDocManager* manager = GetDocManager())
            updateFileMenuForSingleDocType(manager->history(), MainWindowRegistry(), recent, type->key(),
                                           ESelectionCap::Single, false);
    }

    project->setContextItemId(id);
    if (popupHandler != nullptr)
        popupHandler->setAttachedMenu(menu.get());
    FileTabMenuRun(menu.get(), globalPosition);
}
