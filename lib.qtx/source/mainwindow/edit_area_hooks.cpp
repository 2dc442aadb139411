#include "lib.qtx/source/mainwindow/edit_area_hooks.h"

#include "lib.qtx/source/docking/dock_site.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/mainwindow/doc_workspace.h"
#include "lib.qtx/source/mainwindow/edit_area.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"

TEditAreaHooks& EditAreaHooks()
{
    static TEditAreaHooks hooks;
    return hooks;
}

namespace {

TEditArea* EditAreaHooksAreaAround(QWidget* widget)
{
    for (QWidget* current = widget; current != nullptr; current = current->parentWidget()) {
        if (auto* area = qobject_cast<TEditArea*>(current))
            return area;
    }
    return nullptr;
}

AEditArea* EditAreaHooksOfWindow(QWidget* mainWindow)
{
    auto* workspace = qobject_cast<TDocWorkspace*>(mainWindow);
    return workspace ? workspace->editArea() : nullptr;
}

} // namespace

void InstallEditAreaHooks()
{
    TDockSpaceHooks& space = DockSpaceHooks();
    if (!space.editAreaActiveGroup) {
        space.editAreaActiveGroup = []() -> ATabGroup* {
            TEditArea* area = TEditArea::existingInstance();
            return area ? dynamic_cast<ATabGroup*>(area->ea_activeTabGroup()) : nullptr;
        };
    }

    TTabGroupHooks& tabs = TabGroupHooks();
    if (!tabs.handToEditArea) {
        tabs.handToEditArea = [](QWidget* group, QWidget* content) {
            TEditArea* area = EditAreaHooksAreaAround(group);
            if (area == nullptr || content == nullptr)
                return false;
            area->attachWidget(content);
            return true;
        };
    }

    TWindowManagerHooks& manager = WindowManagerHooks();
    if (!manager.editArea)
        manager.editArea = [](QWidget* mainWindow) -> ACenter* { return EditAreaHooksOfWindow(mainWindow); };
    if (!manager.editAreaDockSite) {
        manager.editAreaDockSite = [](QWidget* mainWindow) -> TDockSite* {
            AEditArea* area = EditAreaHooksOfWindow(mainWindow);
            return area ? area->ea_dockSite() : nullptr;
        };
    }

    TDocumentUiHooks& documents = DocumentUiHooks();
    if (!documents.dockSiteFileGroup) {
        documents.dockSiteFileGroup = [](QWidget* widget) {
            return FileGroupOfDockSite(qobject_cast<TDockSite*>(widget));
        };
    }
    if (!documents.mainEditArea)
        documents.mainEditArea = [](QWidget* mainWindow) -> QObject* { return EditAreaHooksOfWindow(mainWindow); };
    if (!documents.showHeldBackWidgets) {
        documents.showHeldBackWidgets = [] {
            if (TEditArea* area = TEditArea::existingInstance())
                area->showAttachedWidgets();
        };
    }
    if (!documents.nextFileItem) {
        documents.nextFileItem = [](TFileItemId closing) {
            TEditArea* area = TEditArea::existingInstance();
            TFileItemTabbedArea* group = area ? area->ea_findTabbedArea(closing) : nullptr;
            if (group == nullptr)
                return TFileItemId();
            const QVariant next = group->tabAfterClosing(QVariant::fromValue(closing));
            return next.isValid() ? next.value<TFileItemId>() : TFileItemId();
        };
    }
    if (!documents.releaseViewFromDockSite) {
        documents.releaseViewFromDockSite = [](IDocView* view) {
            QWidget* widget = view ? view->viewWidget() : nullptr;
            auto* panel = dynamic_cast<APanel*>(widget);
            if (TDockSpace* dockSpace = widget ? DockSpaceOf(widget) : nullptr; dockSpace && panel)
                dockSpace->undock(panel, 0, false);
        };
    }
}
