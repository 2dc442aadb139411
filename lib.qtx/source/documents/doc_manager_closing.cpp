// The operations of the document manager that act on many documents or end
// a document's life from outside: closing everything at quit, the close
// questions of a file group, choosing documents by a filter, reverting a
// document to its file, deleting files and telling the documents about
// deleted and renamed files.

#include "lib.qtx/source/documents/doc_manager.h"

#include "foundation/folders/file_operations.h"
#include "foundation/logging/log_categories.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/temp_messages.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <algorithm>

namespace {

QString DocManagerText(const char* text)
{
    return QCoreApplication::translate("TDocManager", text);
}

bool IsFileGroupType(const TMetaDocument* type)
{
    return type && type->testFlag(TMetaDocument::EFlag::FileGroupType);
}

} // namespace

// --- choosing documents ---

bool TDocManager::compareDocumentsByDisplayName(TDocument* a, TDocument* b)
{
    return QString::compare(a->doc_displayName(7), b->doc_displayName(7), Qt::CaseInsensitive) < 0;
}

void TDocManager::collectDocuments(TMetaDocument* type, bool sorted, TDocumentFilter& filter)
{
    filter.result.clear();
    const QList<TDocument*> candidates = documentsOfType(filter.excludedType ? nullptr : type);
    const auto usedByAnother = [&candidates](const TDocument* document) {
        return std::any_of(candidates.cbegin(), candidates.cend(), [document](TDocument* other) {
            return other != document && other->doc_refersTo(const_cast<TDocument*>(document));
        });
    };
    for (TDocument* document : candidates) {
        if (filter.excludedType && document->type() == filter.excludedType)
            continue;
        if (filter.fileGroup && !filter.fileGroup->containsDocument(document))
            continue;
        if (filter.viewsRequired && !document->hasViews())
            continue;
        if (filter.modifiedOnly && !document->doc_isModified())
            continue;
        if (!filter.includeBackgroundSaving && document->doc_isSavingInBackground())
            continue;
        if (filter.skipFileGroupTypes && IsFileGroupType(document->type()))
            continue;
        if (filter.viewOrUserRequired && !document->hasViews() && !usedByAnother(document))
            continue;
        filter.result.append(TRetainPtr<TDocument>(document));
    }
    if (sorted) {
        std::stable_sort(filter.result.begin(), filter.result.end(),
                         [](const TRetainPtr<TDocument>& a, const TRetainPtr<TDocument>& b) {
                             return compareDocumentsByDisplayName(a.get(), b.get());
                         });
    }
    filter.count = int32_t(filter.result.size());
}

QList<TRetainPtr<TDocument>> TDocManager::collectDocuments(TMetaDocument* type, TFileGroup* group, bool sorted,
                                                           bool viewsRequired, bool modifiedOnly,
                                                           bool includeBackgroundSaving, bool viewOrUserRequired,
                                                           bool skipFileGroupTypes, bool excludeType)
{
    TDocumentFilter filter;
    filter.viewsRequired = viewsRequired;
    filter.modifiedOnly = modifiedOnly;
    filter.includeBackgroundSaving = includeBackgroundSaving;
    filter.viewOrUserRequired = viewOrUserRequired;
    filter.skipFileGroupTypes = skipFileGroupTypes;
    filter.fileGroup = group;
    filter.excludedType = excludeType ? type : nullptr;
    collectDocuments(type, sorted, filter);
    return filter.result;
}

// --- closing ---

bool TDocManager::canCloseAll()
{
    if (IsQuittingIrreversibly())
        return true;
    const QList<TRetainPtr<TDocument>> documents = TDocument::retainAll(m_documents);
    return std::all_of(documents.cbegin(), documents.cend(), [](const TRetainPtr<TDocument>& document) {
        return document->doc_queryClose(nullptr, 0, false);
    });
}

bool TDocManager::closeAll()
{
    qCInfo(LogQuitting) << "TDocManager::closeAll";
    if (!canCloseAll())
        return false;
    const QList<QPointer<TDocument>> snapshot = [this] {
        QList<QPointer<TDocument>> list;
        for (TDocument* document : std::as_const(m_documents))
            list.append(document);
        return list;
    }();
    for (const QPointer<TDocument>& document : snapshot) {
        // A view that stays after its close would be asked forever.
        IDocView* previous = nullptr;
        while (document && document->hasViews() && document->views().first() != previous) {
            previous = document->views().first();
            previous->closeView();
        }
    }
    qCInfo(LogQuitting) << "TDocManager::closeAll -> true";
    return true;
}

bool TDocManager::queryCloseDocuments(TFileGroup* group)
{
    if (IsQuittingIrreversibly())
        return true;
    const QList<TRetainPtr<TDocument>> documents =
        collectDocuments(nullptr, group, false, false, false, false, true, true, false);
    return std::all_of(documents.cbegin(), documents.cend(), [](const TRetainPtr<TDocument>& document) {
        return document->doc_queryClose(GetMainWindow(), 0, false);
    });
}

void TDocManager::closeAllViews()
{
    for (const TRetainPtr<TDocument>& document : liveDocuments()) {
        const QList<IDocView*> views = document->views();
        for (IDocView* view : views) {
            if (document->views().contains(view))
                view->closeView();
        }
    }
}

void TDocManager::storeViewStates()
{
    const QList<TDocument*> documents = m_documents;
    for (TDocument* document : documents) {
        if (document->hasViews())
            document->views().first()->storeState();
    }
}

void TDocManager::prepareAllForSaveAll()
{
    const QList<TRetainPtr<TDocument>> documents =
        collectDocuments(nullptr, nullptr, false, false, false, false, true, true, false);
    for (const TRetainPtr<TDocument>& document : documents)
        document->doc_prepareForSaveAll();
}

// --- revert ---

void TDocManager::revertDocument(TDocument* document, bool force)
{
    if (document == nullptr || (!force && !document->doc_isModified()) || document->doc_isBusy(true, 2))
        return;
    if (!force
        && AskQuestion(DocManagerText("This document contains unsaved changes. Are you sure you want to revert to the last saved "
                          "version?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
               != QMessageBox::Yes)
        return;

    TRetainPtr<TDocument> held(document);
    TMetaDocument* type = document->type();
    const QStringList paths = document->filePaths();
    if (m_project)
        m_project->reloadPhase(0);

    TDocViewPlacement placement;
    int insertMode = kNoInsertion;
    if (document->hasViews()) {
        placement = TDocViewPlacement::fromView(document->views().first());
        insertMode = kInsertAndActivate;
    }

    document->setBeingReverted();
    document->setSaveQuestionEnabled(false);
    if (m_project)
        m_project->closeItemOfDocument(document);
    if (document->hasViews())
        document->views().first()->closeView();
    held.reset();

    if (m_project)
        m_project->reloadPhase(1);
    if (!paths.isEmpty())
        openFilesOneByOne(nullptr, type, paths, insertMode, TOpenContext(), placement);
    if (m_project)
        m_project->reloadPhase(2);
}

// --- deleted and renamed files ---

void TDocManager::deleteFiles(const QStringList& paths, bool knownInUse)
{
    QStringList deleted;
    for (const QString& path : paths) {
        if (!PathExists(TPath(path), kPathFile))
            continue;
        if (knownInUse || !DeleteFileWithMessage(TPath(path), false, 0)) {
            const TApplication* application = TheApplication();
            const QString name = application ? application->options().applicationName
                                             : QCoreApplication::applicationName();
            ShowWarningMessage(DocManagerText("The following file could not be deleted. It is probably in use by %1 or another "
                                  "application.\n\n\"%2\"")
                                   .arg(name, TPath::nativeText(path)));
            break;
        }
        deleted.append(path);
    }
    if (deleted.isEmpty())
        return;
    const QList<TRetainPtr<TDocument>> documents =
        collectDocuments(nullptr, nullptr, false, false, false, true, false, false, false);
    for (const TRetainPtr<TDocument>& document : documents) {
        for (const QString& path : std::as_const(deleted))
            document->doc_onFileDeleted(path);
    }
}

void TDocManager::deleteFilesLater(const QStringList& paths)
{
    QMetaObject::invokeMethod(
        this,
        [this, paths] {
            // A file that the program still writes is not deleted under it.
            const TApplication* application = TheApplication();
            const bool inUse = application && std::any_of(paths.cbegin(), paths.cend(), [application](const QString& path) {
                return application->isFileOpenForWriting(path);
            });
            deleteFiles(paths, inUse);
        },
        Qt::QueuedConnection);
}

void TDocManager::notifyFileRenamed(const QStringList& oldPaths, const QStringList& newPaths, TDocument* renamed)
{
    if (renamed) {
        if (!oldPaths.isEmpty() && !newPaths.isEmpty())
            renamed->notifyClients();
        emit signalRenamedDocument(renamed);
    }
    const qsizetype pairs = std::min(oldPaths.size(), newPaths.size());
    const QList<TDocument*> documents = m_documents;
    for (TDocument* document : documents) {
        if (!isLiveDocument(document) || document->doc_isSavingInBackground())
            continue;
        for (qsizetype i = 0; i < pairs; ++i)
            document->doc_onReferencedFileRenamed(renamed, oldPaths[i], newPaths[i]);
    }
}

void ShowPleaseSaveFirst(const QString& name)
{
    ShowTempInfoMessage(PleaseSaveFirstText(name), 2000);
}

QString PleaseSaveFirstText(const QString& name)
{
    QString text = QCoreApplication::translate("TDocManager", "Please save the file first.");
    if (!name.isEmpty()) {
        QString quoted = name;
        if (!quoted.startsWith(u'"'))
            quoted.prepend(u'"');
        if (!quoted.endsWith(u'"') || quoted.size() == 1)
            quoted.append(u'"');
        text += QStringLiteral("\n\n") + quoted;
    }
    return text;
}
