// The project services of the main window: opening another project or a
// new one, starting a project from its file (the default project at the
// start of a run), and what the project does when the main window closes.

#include "lib.qtx/source/documents/project/project.h"

#include "foundation/containers/object_id.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/project_meta_document.h"

namespace {

const QByteArray kProjectTypeKey = QByteArrayLiteral("Project");

} // namespace

bool TProject::openProject(QWidget* mainWindow, const QString& path, bool isNew, const TOpenOptions& options)
{
    beforeChangingProject(mainWindow, path, isNew);
    {
        const TBusyScope busy(*this);
        const QString notedPath = projectPath();
        if (options.askToSave && !askSaveModifiedFiles(mainWindow, isNew ? 1 : 2))
            return false;
        QString target;
        if (isNew) {
            const QStringList answer = queryNewProject(mainWindow, QString());
            if (answer.value(0).isEmpty())
                return false;
            target = answer.value(2);
            m_projectFilePath = target;
        }
        closeAllFileGroups();
        clearAllGroups();
        afterClosing({isNew, options.afterLoadingArgument});
        resetOwnState();
        emit signalProjectReset();
        m_isStarted = false;
        startProject(mainWindow, path, false, target, isNew, false, options.afterLoadingArgument, isNew);
        addToRecentProjects(notedPath);
        rememberLastProjectPath(m_projectFilePath);
        const bool wasDefault = m_isDefault;
        m_isDefault = false;
        if (wasDefault)
            emit signalExplicityChange(true);
    }
    if (const auto& show = DocumentUiHooks().showNewProject)
        show(mainWindow);
    if (TGuiApplication* application = TheGuiApplication())
        emit application->signalNewProject();
    return true;
}

void TProject::startProject(QWidget* mainWindow, const QString& sourcePath, bool askNew, const QString& targetPath,
                            bool useTarget, bool skipLoad, bool afterLoadingArgument, bool saveNow)
{
    const TDocumentUiHooks& hooks = DocumentUiHooks();
    const bool sourceExists = PathExists(TPath(sourcePath), kPathFile);
    QString chosenPath;
    bool skip = skipLoad;
    bool save = saveNow;
    bool straightToNewGroup = false;

    if (useTarget || !sourceExists) {
        chosenPath = targetPath;
        const bool testList = hooks.hasTestList && hooks.hasTestList();
        if (testList || (m_isLoading && !sourceExists)) {
            straightToNewGroup = true;
        } else if (askNew && ProjectsEnabled()) {
            const QStringList answer = queryNewProject(mainWindow, QString());
            if (!answer.value(0).isEmpty()) {
                chosenPath = answer.value(2);
                save = true;
            } else {
                skip = true;
            }
        }
    } else {
        chosenPath = sourcePath;
        if (TPath(sourcePath) != TPath(defaultProjectPath())) {
            if (TDocManager* manager = GetDocManager())
                manager->history().notifyViewedFile(TPath(sourcePath).text(), kProjectTypeKey);
        }
    }

    clear();
    setColumnCount(4);
    m_modelGeneration = NewUniqueId();
    bool loaded = false;
    if (!straightToNewGroup && !skip)
        loaded = loadProjectFile(sourcePath) && !m_fileGroups.isEmpty();
    if (!loaded)
        createFileGroup(2, TFileGroupId(GenerateObjectId()), true);

    if (!m_fileGroupIndex.contains(m_activeFileGroupId) && !m_fileGroups.isEmpty()) {
        m_activeFileGroupId = m_fileGroups.first()->groupId();
        m_activeGroupHistory.removeAll(m_activeFileGroupId);
        m_activeGroupHistory.prepend(m_activeFileGroupId);
    }
    rebuildModel();
    m_projectFilePath = chosenPath;
    connectManager();
    m_isStarted = true;
    if (save)
        saveProject();
    else
        takeSnapshot();
    afterLoading(afterLoadingArgument);
}

void TProject::startUpProject(QWidget* mainWindow, const QString& projectPath)
{
    const QString source = projectPath.isEmpty() ? defaultProjectPath() : TPath(projectPath).text();
    const bool wasLoading = m_isLoading;
    m_isLoading = true;
    startProject(mainWindow, source, false, source, false, false, false, false);
    m_isLoading = wasLoading;
    rememberLastProjectPath(this->projectPath());
    if (TGuiApplication* application = TheGuiApplication())
        emit application->signalNewProject();
}

void TProject::onMainWindowClose()
{
    if (!m_isDefault)
        addToRecentProjects(m_projectFilePath);
    aboutToCloseMainWindow();
}

void TProject::addToRecentProjects(const QString& path)
{
    if (path.isEmpty() || TPath(path) == TPath(defaultProjectPath()))
        return;
    if (TDocManager* manager = GetDocManager()) {
        ProjectMetaDocument();
        manager->history().addRecentFile(TPath(path).text(), kProjectTypeKey, QDateTime::currentDateTime(), QDateTime(),
                                         TFilePathHistory::EContext::ClosingFile);
    }
}

void TProject::beforeChangingProject(QWidget*, const QString&, bool) {}

QStringList TProject::queryNewProject(QWidget* mainWindow, const QString& text)
{
    const auto& query = DocumentUiHooks().queryNewProject;
    return query ? query(mainWindow, text) : QStringList();
}
