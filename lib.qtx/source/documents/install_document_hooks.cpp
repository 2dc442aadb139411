#include "lib.qtx/source/documents/install_document_hooks.h"

#include "lib.qtx/source/application/document_closing.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/startup_setup.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/history/recent_folders.h"
#include "foundation/system/run_mode.h"
#include "lib.qtx/source/documents/project/project.h"

namespace {

bool RefuseClosing(bool interactive)
{
    TDocManager* manager = GetDocManager();
    return manager && manager->isAnyDocumentBusy(nullptr, interactive);
}

bool IsBeingProcessed(const QObject* object)
{
    auto* document = qobject_cast<TDocument*>(const_cast<QObject*>(object));
    return document && document->doc_isBusy(false, 2);
}

// The project of the run: without the projects switch always the default
// one; with it the project named by the start options, else the last one.
void OpenStartupProject(TProject* project, QWidget* window, const QString& lastProjectPath,
                        const TStartupSetup& setup)
{
    TProject* target = project ? project : GetProject();
    if (target == nullptr || target->isStarted())
        return;
    QString path;
    if (ProjectsEnabled())
        path = setup.typeKey == "Project" && !setup.paths.isEmpty() ? setup.paths.first() : lastProjectPath;
    target->startUpProject(window, path);
}

} // namespace

void InstallDocumentHooks()
{
    TGuiHooks& hooks = GuiHooks();
    hooks.createDocumentManager = [](TProject* project, bool keepHistory) -> std::unique_ptr<QObject> {
        return std::make_unique<TDocManager>(project, keepHistory);
    };
    hooks.openFiles = [](const QStringList& paths) {
        if (TDocManager* manager = GetDocManager())
            manager->openFiles(GetMainWindow(), paths, TDocViewPlacement::makeDefault());
    };
    hooks.loadFileHistory = [] {
        if (TDocManager* manager = GetDocManager())
            manager->history().loadHistory();
    };
    // At exit the lists are written whether they changed or not.
    hooks.storeFileHistory = [] {
        if (TDocManager* manager = GetDocManager())
            manager->history().saveHistory(false);
        // A test run leaves the user's caches alone.
        if (IsRegularRun())
            (void)writeFolderRegistry(recentFolders(), RecentFoldersCachePath());
    };
    hooks.loadRecentFolders = [] { readFolderRegistry(recentFolders(), RecentFoldersCachePath()); };
    hooks.openStartupProject = &OpenStartupProject;
    hooks.closeAllDocuments = [] {
        if (TDocManager* manager = GetDocManager())
            manager->closeAll();
    };
    hooks.storeFileHistoryIfDue = [] {
        if (TDocManager* manager = GetDocManager())
            manager->history().saveHistoryIfModified();
    };

    TDocumentClosingHooks closing;
    closing.refuseClosing = &RefuseClosing;
    closing.isBeingProcessed = &IsBeingProcessed;
    SetDocumentClosingHooks(closing);
}
