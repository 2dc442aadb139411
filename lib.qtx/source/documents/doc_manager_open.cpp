// The open requests of the document manager: every one ends in openFile,
// which finds an open document of the file before it asks the type for a
// new one.

#include "lib.qtx/source/documents/doc_manager.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/wait_cursor.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/document_log.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/documents/task_scopes.h"

#include <QtCore/QMetaObject>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <exception>

namespace {

bool InsertsIntoProject(int insertMode)
{
    return insertMode == TDocManager::kInsert || insertMode == TDocManager::kInsertAndActivate;
}

bool IsProjectTracked(const TMetaDocument* type)
{
    return type && type->testFlag(TMetaDocument::EFlag::ProjectTracked);
}

QStringList SortedNoCase(QStringList paths)
{
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return paths;
}

void RunExplicitOpenHook(QWidget* window, QStringList& paths)
{
    if (const auto& hook = DocumentUiHooks().explicitOpen)
        hook(window, paths);
}

void ReportOpenError(const TException& error)
{
    if (TApplication* application = TheApplication())
        application->logErrorRecord(error, true);
    else
        qCWarning(LogDocManager).noquote() << "Open failed:" << error.message;
}

QString TrimQuotes(QString text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u'"')
        ++first;
    while (last > first && text[last - 1] == u'"')
        --last;
    return text.mid(first, last - first);
}

// Sets the project's open mode while a file opens.
class TProjectOpenMode
{
public:
    explicit TProjectOpenMode(TProject* project)
        : m_project(project)
    {
        if (m_project)
            m_project->setTemplateMode(1);
    }
    ~TProjectOpenMode()
    {
        if (m_project)
            m_project->setTemplateMode(0);
    }
    TProjectOpenMode(const TProjectOpenMode&) = delete;
    TProjectOpenMode& operator=(const TProjectOpenMode&) = delete;

private:
    TProject* m_project;
};

// Sets the manager's last-of-batch flag for one open.
class TLastOfBatch
{
public:
    TLastOfBatch(bool& flag, bool last)
        : m_flag(flag)
    {
        m_flag = last;
    }
    ~TLastOfBatch() { m_flag = false; }
    TLastOfBatch(const TLastOfBatch&) = delete;
    TLastOfBatch& operator=(const TLastOfBatch&) = delete;

private:
    bool& m_flag;
};

} // namespace

bool TDocManager::closeForReopen(QWidget* window, TMetaDocument* type)
{
    if (!type->testFlag(TMetaDocument::EFlag::ReopenReplaces)
        || !type->testFlag(TMetaDocument::EFlag::ReopenReplacesConfirmed))
        return true;
    TDocument* open = findDocumentOfType(type);
    return open == nullptr || open->close(window, false);
}

void TDocManager::insertIntoProject(TDocument* document, int insertMode, const TDocViewPlacement& placement)
{
    if (m_project)
        m_project->insertDoc(TRetainPtr<TDocument>(document), EVisibility(insertMode), placement,
                             EExecution::Asynchronous);
}

TRetainPtr<TDocument> TDocManager::openFile(QWidget* window, TMetaDocument* type, const QString& requestedPath,
                                            int insertMode, bool typeOption, bool skipReuse, int openFlags,
                                            const TOpenContext& context, const TDocViewPlacement& placement)
{
    if (type == nullptr)
        return {};
    QString path = requestedPath;

    if (IsTaskScopeActive(TaskTagId<kUserExplitlyOpensDoc>())
        && !IsTaskScopeActive(TaskTagId<kSkipExplitHandlingOfDocOpening>())) {
        QStringList paths{path};
        RunExplicitOpenHook(window, paths);
        if (paths.isEmpty())
            return {};
        path = paths.first();
    }

    // An untitled placeholder never touches the disk.
    const bool placeholder = isUntitledPlaceholder(path, type);
    if (!placeholder) {
        path = TPath(path).text();
        if (!PathExists(TPath(path), kPathFile))
            return {};
    }

    if (const int kind = type->classifyFile(path); kind != 0)
        return type->openFile(window, path, kind);

    const bool copy = (openFlags & kOpenCopyMask) != 0;
    TDocument* found = (!skipReuse || copy) ? findDocumentOfFile(type, path) : nullptr;
    // A document being reverted is on its way out: its file opens anew.
    if (found && found->isBeingReverted())
        found = nullptr;
    if (copy && found)
        return found->doc_cloneIntoProject(window, openFlags);
    if (placeholder && found == nullptr)
        return {};
    if (found) {
        TRetainPtr<TDocument> result(found);
        if (InsertsIntoProject(insertMode)) {
            if (!found->hasViews() && IsProjectTracked(type))
                insertIntoProject(found, insertMode, placement);
            else if (found->hasViews() && insertMode == kInsertAndActivate)
                found->_ActivateAnyView();
        }
        return result;
    }

    if (!closeForReopen(window, type))
        return {};

    TDocMementoPtr memento;
    const QString mementoPath = type->variantName(path, 2);
    if (!mementoPath.isEmpty() && PathExists(TPath(mementoPath), kPathFile)) {
        memento = type->createMemento();
        // A damaged or foreign memento is dropped; the document still opens.
        if (memento && !RestoreMementoFromFile(*memento, mementoPath, type->mementoKey(), path))
            memento.reset();
    }

    bool handled = false;
    TRetainPtr<TDocument> document = type->openDocument(window, path, memento, typeOption,
                                                        (openFlags & kOpenTypeFlag) != 0, skipReuse, context, &handled);
    if (!document)
        return {};

    if (copy) {
        document = document->doc_cloneIntoProject(window, openFlags);
        if (!document)
            return {};
    } else if (!handled) {
        if (!document->hasFilePath())
            document->appendFilePath(path);
        document->m_untitledNumber = 0;
    }

    if (IsProjectTracked(type) && InsertsIntoProject(insertMode)) {
        if (!document->doc_canReopen())
            return {};
        insertIntoProject(document.get(), insertMode, placement);
    }
    return document;
}

TRetainPtr<TDocument> TDocManager::openPath(QWidget* window, const QString& requestedPath,
                                            const TDocViewPlacement& placement)
{
    QString path = requestedPath;
    if (const qsizetype bar = path.indexOf(u'|'); bar >= 0)
        path = TrimQuotes(path.left(bar));

    QList<TMetaDocument*> candidates = fileTypes(true);
    if (TMetaDocument* projectType = metaDocumentById(kProjectTypeId); projectType && !candidates.contains(projectType))
        candidates.append(projectType);

    bool accepted = false;
    for (TMetaDocument* type : std::as_const(candidates)) {
        if (!type->acceptsFile(path, true) || type->testFlag(TMetaDocument::EFlag::NotDirectlyOpenable))
            continue;
        accepted = true;
        TRetainPtr<TDocument> document = openFile(window, type, path, kInsertAndActivate, true, false, kOpenPlain,
                                                  TOpenContext(), placement);
        if (document)
            return document;
    }
    if (accepted)
        return {};

    const QList<TMetaDocument*> types = m_types;
    for (TMetaDocument* type : types) {
        const int kind = type->classifyFile(path);
        if (kind == 0)
            continue;
        if (TRetainPtr<TDocument> document = type->openFile(window, path, kind))
            return document;
    }
    return {};
}

QList<TRetainPtr<TDocument>> TDocManager::openFiles(QWidget* window, const QStringList& paths,
                                                    const TDocViewPlacement& placement)
{
    const QStringList sorted = SortedNoCase(paths);
    const TScopedWaitCursor waitCursor(sorted.size() > 3);
    TMetaDocument* common = commonTypeOfPaths(sorted);
    if (common && sorted.size() >= 2)
        return openFilesOfType(window, sorted, common, false, false, kOpenPlain, TOpenContext(), placement);
    QList<TRetainPtr<TDocument>> result;
    for (const QString& path : sorted) {
        if (TRetainPtr<TDocument> document = openPath(window, path, placement))
            result.append(std::move(document));
    }
    return result;
}

QList<TRetainPtr<TDocument>> TDocManager::openFilesOfType(QWidget* window, const QStringList& paths,
                                                          TMetaDocument* type, bool noProjectInsertion,
                                                          bool typeOption, int openFlags, const TOpenContext& context,
                                                          const TDocViewPlacement& placement)
{
    if (paths.isEmpty() || type == nullptr)
        return {};
    QStringList sorted = SortedNoCase(paths);

    bool hookRan = false;
    if (IsTaskScopeActive(TaskTagId<kUserExplitlyOpensDoc>())) {
        RunExplicitOpenHook(window, sorted);
        if (sorted.isEmpty())
            return {};
        sorted = SortedNoCase(sorted);
        hookRan = true;
    }

    const TValueTaskScope skipExplicit(TaskTagId<kSkipExplitHandlingOfDocOpening>(), hookRan);
    const TValueTaskScope forceViews(TaskTagId<kForceViewForAllDocuments>());
    const TValueTaskScope cancelled(TaskTagId<kCancelledOperation>());

    if (sorted.size() > 1) {
        TPathVector vector;
        for (const QString& path : std::as_const(sorted))
            vector.append(TPath(path));
        emit signalAboutToOpenMultipleFiles(vector);
    }

    if (m_recentFolders.addRecentFolder)
        m_recentFolders.addRecentFolder(sorted.first(), false);
    type->updateOpenPathHistory(TPath::parentPath(sorted.first()).text());

    if (sorted.size() == 1) {
        TRetainPtr<TDocument> document = openFile(window, type, sorted.first(),
                                                  noProjectInsertion ? kNoInsertion : kInsertAndActivate, typeOption,
                                                  false, openFlags, context, placement);
        if (!document)
            return {};
        return {document};
    }

    if (const auto& hook = DocumentUiHooks().beforeMultiOpen)
        hook(type, sorted);

    QList<TRetainPtr<TDocument>> result;
    try {
        if (type->beginBatch(int(sorted.size()))) {
            for (qsizetype i = 0; i < sorted.size(); ++i) {
                TRetainPtr<TDocument> document;
                {
                    const TLastOfBatch last(m_lastOfBatch, i == sorted.size() - 1);
                    document = openFile(window, type, sorted[i], kNoInsertion, typeOption, false, openFlags, context,
                                        placement);
                }
                if (!document) {
                    if (cancelled.value == 1) {
                        result.clear();
                        break;
                    }
                    continue;
                }
                if (!result.contains(document))
                    result.append(std::move(document));
            }
        }
    } catch (const TException& error) {
        qCWarning(LogDocManager).noquote() << "openFilesOfType:" << error.message;
    } catch (const std::exception& error) {
        qCWarning(LogDocManager) << "openFilesOfType:" << error.what();
    }
    type->endBatch();

    if (!noProjectInsertion && m_project && !result.isEmpty()) {
        QList<TDocument*> documents;
        QList<QPointer<TDocument>> watched;
        for (const TRetainPtr<TDocument>& document : std::as_const(result)) {
            documents.append(document.get());
            watched.append(document.get());
        }
        m_project->insertDocuments(documents, placement);
        QList<TRetainPtr<TDocument>> alive;
        for (const QPointer<TDocument>& document : std::as_const(watched)) {
            if (document)
                alive.append(TRetainPtr<TDocument>(document.data()));
        }
        result = std::move(alive);
    }
    return result;
}

TRetainPtr<TDocument> TDocManager::openFilesOneByOne(QWidget* window, TMetaDocument* type, const QStringList& paths,
                                                     int insertMode, const TOpenContext& context,
                                                     const TDocViewPlacement& placement)
{
    if (type == nullptr || paths.isEmpty())
        return {};
    const bool several = paths.size() >= 2;
    if (several && !type->beginBatch(int(paths.size())))
        return {};
    TRetainPtr<TDocument> last;
    try {
        if (type->beginBatch(int(paths.size()))) {
            for (qsizetype i = 0; i < paths.size(); ++i) {
                TRetainPtr<TDocument> document;
                {
                    const TLastOfBatch lastOfBatch(m_lastOfBatch, i == paths.size() - 1);
                    document = openFile(window, type, paths[i], kNoInsertion, true, false, kOpenPlain, context,
                                        placement);
                }
                if (!document)
                    break;
                last = std::move(document);
            }
            type->endBatch();
            if (last && InsertsIntoProject(insertMode) && IsProjectTracked(type) && last->doc_canReopen())
                insertIntoProject(last.get(), insertMode, placement);
        }
        if (several)
            type->endBatch();
    } catch (const TException& error) {
        qCWarning(LogDocManager).noquote() << "openFilesOneByOne:" << error.message;
    } catch (const std::exception& error) {
        qCWarning(LogDocManager) << "openFilesOneByOne:" << error.what();
    }
    return last;
}

TRetainPtr<TDocument> TDocManager::openAsNewDocument(QWidget* window, TMetaDocument* type, int option,
                                                     const QString& path, bool typeOption, int insertMode,
                                                     const TDocViewPlacement& placement)
{
    if (type == nullptr || !PathExists(TPath(path), kPathFile))
        return {};
    if (!closeForReopen(window, type))
        return {};
    const TProjectOpenMode openMode(m_project);
    TRetainPtr<TDocument> document;
    try {
        if (type->testFlag(TMetaDocument::EFlag::OpensThroughPreparation)) {
            document = type->prepareOpen(window, path, option, typeOption);
        } else {
            bool handled = false;
            document = type->openDocument(window, TPath(path).text(), {}, typeOption, option != 0, false,
                                          TOpenContext(), &handled);
        }
        if (document && InsertsIntoProject(insertMode) && m_project && !m_project->isDocumentInProject(document.get()))
            insertIntoProject(document.get(), kInsertAndActivate, placement);
    } catch (const TException& error) {
        ReportOpenError(error);
    }
    return document;
}

void TDocManager::openRecentFile(const QString& pathUnion, int32_t typeId)
{
    if (!m_history.confirmFilesExist(pathUnion))
        return;
    TMetaDocument* type = metaDocumentById(typeId);
    if (type == nullptr)
        return;
    TDocViewPlacement placement = TDocViewPlacement::makeDefault();
    if (m_pendingPlacement) {
        placement = *m_pendingPlacement;
        m_pendingPlacement.reset();
    }
    QStringList paths;
    for (const TPath& path : SplitPathUnion(pathUnion))
        paths.append(path.text());
    openFilesOneByOne(GetMainWindow(), type, paths, kInsertAndActivate, TOpenContext(), placement);
}

void TDocManager::openRecentFromAction(QAction* action, int32_t typeId)
{
    if (action)
        openRecentFile(TPath(action->data().toString()).text(), typeId);
}

void TDocManager::openFilesFromClipboard()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (data == nullptr || !data->hasUrls())
        return;
    const QList<TMetaDocument*> types = fileTypes(false);
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = TPath::fromUrl(url).text();
        if (std::any_of(types.cbegin(), types.cend(), [&path](TMetaDocument* type) { return type->acceptsFile(path, 0); }))
            paths.append(path);
    }
    if (!paths.isEmpty())
        openFiles(nullptr, paths, TDocViewPlacement::makeDefault());
}

void TDocManager::_Open(QString path)
{
    openFiles(nullptr, {TPath(path).text()}, TDocViewPlacement::makeDefault());
}

void TDocManager::_Open(QStringList paths)
{
    QStringList normal;
    for (const QString& path : std::as_const(paths))
        normal.append(TPath(path).normalize().text());
    openFiles(nullptr, normal, TDocViewPlacement::makeDefault());
}

void TDocManager::openLater(const QStringList& paths)
{
    QMetaObject::invokeMethod(this, "_Open", Qt::QueuedConnection, Q_ARG(QStringList, paths));
}
