#include "lib.qtx/source/documents/doc_manager.h"

#include "lib.qtx/source/documents/history/recent_folders.h"

#include "foundation/paths/file_path_union.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_mime_data.h"
#include "lib.qtx/source/documents/document_log.h"
#include "lib.qtx/source/documents/doc_type.h"
#include "lib.qtx/source/documents/doc_view.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <algorithm>

TDocManager::TDocManager(TProject* project, bool persistentHistory)
    : m_history(this, persistentHistory)
    , m_project(project)
{
    RegisterApplicationDocManager(this, true);
    RegisterDocTypeMetaType();
    RegisterDocumentMetaTypes();
    RegisterPlacementMetaTypes();
    RegisterProjectIdTypes();
    RegisterDocMimeDataTypes();
    // The program's manager feeds the recent folders; a test's keeps them alone.
    if (persistentHistory)
        m_recentFolders.addRecentFolder = &AddRecentFolder;
}

TDocManager::~TDocManager()
{
    // The documents outlive the manager at exit; they must not reach back.
    for (TDocument* document : std::as_const(m_documents))
        document->m_manager = nullptr;
    m_documents.clear();
    m_documentsById.clear();
    RegisterApplicationDocManager(this, false);
}

void TDocManager::notifyViewedFile(const QStringList& paths, const QByteArray& typeKey)
{
    if (!paths.isEmpty())
        m_history.notifyViewedFile(paths.join(u'|'), typeKey);
}

// --- type registry ---

void TDocManager::registerMetaDocument(TMetaDocument* type)
{
    if (type == nullptr || m_types.contains(type))
        return;
    m_types.append(type);
    std::stable_sort(m_types.begin(), m_types.end(),
                     [](const TMetaDocument* a, const TMetaDocument* b) { return a->sortKey() < b->sortKey(); });
    m_typesById.insert(type->id(), type);
    m_typesByKey.insert(type->key(), type);
    m_idsByKey.insert(type->key(), type->id());
    m_keysById.insert(type->id(), type->key());
    resetTypeCaches();
}

void TDocManager::unregisterMetaDocument(TMetaDocument* type)
{
    if (!m_types.removeOne(type))
        return;
    if (m_typesById.value(type->id()) == type) {
        m_typesById.remove(type->id());
        m_keysById.remove(type->id());
    }
    if (m_typesByKey.value(type->key()) == type) {
        m_typesByKey.remove(type->key());
        m_idsByKey.remove(type->key());
    }
    resetTypeCaches();
}

// A type registered after the first question is answered for as well.
void TDocManager::resetTypeCaches()
{
    m_primaryTypes.clear();
    m_primaryTypeIds.clear();
    m_primaryTypeKeys.clear();
    m_primaryTypeMask = 0;
    m_openableTypes.clear();
}

TMetaDocument* TDocManager::findMetaDocument(const QByteArray& key) const
{
    return m_typesByKey.value(key);
}

TMetaDocument* TDocManager::metaDocumentById(int32_t id) const
{
    return m_typesById.value(id);
}

TMetaDocument* TDocManager::findMetaDocumentByTag(const char* tag) const
{
    if (tag == nullptr)
        return nullptr;
    for (TMetaDocument* type : m_types) {
        if (type->tag() && qstrcmp(type->tag(), tag) == 0)
            return type;
    }
    return nullptr;
}

void TDocManager::fillTypeCaches()
{
    if (m_primaryTypeMask != 0 || !m_openableTypes.isEmpty())
        return;
    for (TMetaDocument* type : std::as_const(m_types)) {
        if (!type->testFlag(TMetaDocument::EFlag::PrimaryFileType))
            continue;
        m_primaryTypes.append(type);
        m_primaryTypeIds.append(type->id());
        m_primaryTypeKeys.append(type->key());
        m_primaryTypeMask |= uint32_t(type->id());
    }
    m_openableTypes = m_primaryTypes;
    for (TMetaDocument* type : std::as_const(m_types)) {
        if (type->testFlag(TMetaDocument::EFlag::FileGroupType))
            m_openableTypes.append(type);
    }
}

QList<TMetaDocument*> TDocManager::fileTypes(bool includeGroupTypes)
{
    fillTypeCaches();
    return includeGroupTypes ? m_openableTypes : m_primaryTypes;
}

QList<int32_t> TDocManager::fileTypeIds()
{
    fillTypeCaches();
    return m_primaryTypeIds;
}

QList<QByteArray> TDocManager::fileTypeKeys()
{
    fillTypeCaches();
    return m_primaryTypeKeys;
}

uint32_t TDocManager::fileTypeMask()
{
    fillTypeCaches();
    return m_primaryTypeMask;
}

TMetaDocument* TDocManager::typeAccepting(const QString& path, bool includeGroupTypes)
{
    for (TMetaDocument* type : fileTypes(includeGroupTypes)) {
        if (type->acceptsFile(path, true))
            return type;
    }
    return nullptr;
}

TMetaDocument* TDocManager::commonTypeOfPaths(const QStringList& paths)
{
    const QList<TMetaDocument*> types = fileTypes(true);
    TMetaDocument* common = nullptr;
    for (const QString& path : paths) {
        TMetaDocument* found = nullptr;
        for (TMetaDocument* type : types) {
            if (!type->acceptsFile(path, true) || type->testFlag(TMetaDocument::EFlag::NotDirectlyOpenable))
                continue;
            if (common && type->id() != common->id())
                continue;
            found = type;
            break;
        }
        if (found == nullptr)
            return nullptr;
        common = found;
    }
    return common;
}

std::pair<QString, int32_t> TDocManager::categoryOfPath(const QString& path) const
{
    for (TMetaDocument* type : m_types) {
        if (type->acceptsFile(path, true))
            return {type->categoryWord(), type->id()};
    }
    return {QStringLiteral("other"), 0};
}

bool TDocManager::anyTypeAcceptsUrls(const QList<QUrl>& urls) const
{
    return std::any_of(m_types.cbegin(), m_types.cend(),
                       [&urls](TMetaDocument* type) { return type->acceptsAllUrls(urls); });
}

// --- open documents ---

void TDocManager::addDocument(TDocument* document)
{
    m_documentsById.insert(document->sessionId(), document);
    m_documents.append(document);
    const TMetaDocument* type = document->type();
    if (type && type->testFlag(TMetaDocument::EFlag::ProjectTracked)) {
        connect(document, SIGNAL(signalDataChanged()), document, SLOT(_DataChanged()));
        connect(document, SIGNAL(signalSaved()), document, SLOT(_DataChanged()));
        connect(document, &TDocument::signalUpdatedChangeStatus, this, &TDocManager::_UpdatedDocumentChangeStatus);
        connect(document, &TDocument::signalDataChanged, this, [this, document] { emit signalModifiedDocument(*document); });
    }
    emit signalAddedDocument(document);
}

void TDocManager::removeDocument(TDocument* document)
{
    m_documentsById.remove(document->sessionId());
    if (m_documents.removeOne(document))
        emit signalAboutToDestroyDocument(*document);
}

void TDocManager::_UpdatedDocumentChangeStatus()
{
    if (const auto* document = qobject_cast<const TDocument*>(sender()))
        emit signalDocumentUpdatedChangeStatus(document->sessionId());
}

void TDocManager::registerView(IDocView* view)
{
    if (view)
        m_views.insert(view->viewId(), view);
}

void TDocManager::unregisterView(IDocView* view)
{
    if (view && m_views.value(view->viewId()) == view)
        m_views.remove(view->viewId());
}

void TDocManager::forEachView(const std::function<int(IDocView*)>& callback)
{
    const QList<IDocView*> views = m_views.values();
    for (IDocView* view : views) {
        if (callback(view) == 1)
            return;
    }
}

TDocument* TDocManager::findDocumentOfFile(TMetaDocument* type, const QString& pathUnion)
{
    const QList<TPath> paths = SplitPathUnion(pathUnion);
    if (paths.isEmpty())
        return nullptr;
    TDocument* partial = nullptr;
    for (TDocument* document : std::as_const(m_documents)) {
        if (type && (document->type() == nullptr || document->type()->id() != type->id()))
            continue;
        int matches = 0;
        for (const TPath& path : paths) {
            if (document->doc_isFile(path.text()))
                ++matches;
        }
        if (matches == paths.size())
            return document;
        if (matches > 0)
            partial = document;
    }
    return partial;
}

TDocument* TDocManager::findDocumentOfType(TMetaDocument* type) const
{
    if (type == nullptr)
        return nullptr;
    for (TDocument* document : m_documents) {
        if (document->type() && document->type()->id() == type->id())
            return document;
    }
    return nullptr;
}

QList<TDocument*> TDocManager::documentsOfType(TMetaDocument* type) const
{
    QList<TDocument*> result;
    for (TDocument* document : m_documents) {
        if (type == nullptr || (document->type() && document->type()->id() == type->id()))
            result.append(document);
    }
    return result;
}

QList<TDocument*> TDocManager::documentsWithViews(TMetaDocument* type) const
{
    QList<TDocument*> result;
    for (TDocument* document : documentsOfType(type)) {
        if (document->hasViews())
            result.append(document);
    }
    return result;
}

void TDocManager::forEachDocument(TMetaDocument* type, const std::function<int(TDocument*)>& callback)
{
    for (TDocument* document : documentsOfType(type)) {
        if (callback(document) == 1)
            return;
    }
}

void TDocManager::forEachDocumentView(const std::function<int(TDocument*, IDocView*)>& callback)
{
    const QList<TDocument*> documents = m_documents;
    for (TDocument* document : documents) {
        const QList<IDocView*> views = document->views();
        for (IDocView* view : views) {
            if (callback(document, view) == 1)
                return;
        }
    }
}

bool TDocManager::isLiveDocument(const TDocument* document) const
{
    return document && m_documents.contains(const_cast<TDocument*>(document))
           && m_documentsById.contains(document->sessionId());
}

QList<TDocSessionId> TDocManager::sessionIds() const
{
    QList<TDocSessionId> ids;
    ids.reserve(m_documents.size());
    for (const TDocument* document : m_documents)
        ids.append(document->sessionId());
    return ids;
}

QList<TRetainPtr<TDocument>> TDocManager::liveDocuments() const
{
    QList<TRetainPtr<TDocument>> result;
    for (TDocument* document : m_documents) {
        if (document->referenceCount() != 0)
            result.append(TRetainPtr<TDocument>(document));
    }
    return result;
}

TDocumentSourceInfo TDocManager::sourceInfoOfSession(TDocSessionId id) const
{
    const TDocument* document = m_documentsById.value(id);
    if (document == nullptr)
        return {};
    return {document->filePath(0), document->untitledBaseName(), document->isUntitledNameGeneric()};
}

bool TDocManager::isViewOfAnyDocument(IDocView* view) const
{
    return std::any_of(m_documents.cbegin(), m_documents.cend(),
                       [view](const TDocument* document) { return document->views().contains(view); });
}

void TDocManager::clearMarks(TMetaDocument* type)
{
    for (TDocument* document : documentsOfType(type))
        document->setTraversalMark(false);
}

void TDocManager::refreshAllViewTitles()
{
    const QList<TDocument*> documents = m_documents;
    for (TDocument* document : documents)
        document->refreshViewTitles();
}

bool TDocManager::isAnyDocumentModified()
{
    const QList<TDocument*> documents = m_documents;
    return std::any_of(documents.cbegin(), documents.cend(),
                       [](TDocument* document) { return document->doc_isModified(); });
}

bool TDocManager::isAnyDocumentBusy(TFileGroup* group, bool tellUser)
{
    const QList<TDocument*> documents = group ? group->openDocuments() : m_documents;
    bool busy = false;
    for (TDocument* document : documents) {
        // Each busy document says so itself when the user is told.
        if (document->doc_isBusy(tellUser, 2)) {
            busy = true;
            if (!tellUser)
                break;
        }
    }
    return busy;
}

void TDocManager::rearmSaveQuestions()
{
    for (TDocument* document : std::as_const(m_documents))
        document->setSaveQuestionEnabled(true);
}

void TDocManager::addToFavouriteFiles(TDocument* document)
{
    if (document == nullptr || !document->hasFilePath())
        return;
    QStringList native;
    for (const QString& path : document->filePaths())
        native.append(TPath::nativeText(path));
    m_history.addFavourite(native.join(u'|'), document->type() ? document->type()->key() : QByteArray(),
                           QDateTime::currentDateTime(), false);
}

QStringList TDocManager::allFilePaths(const QList<TDocument*>& documents)
{
    QStringList paths;
    for (const TDocument* document : documents)
        paths += document->filePaths();
    return paths;
}

bool TDocManager::isUntitledPlaceholder(const QString& path, const TMetaDocument* type)
{
    const QString extension = type ? type->defaultExtension() : QString();
    return path.startsWith(u'<') && path.endsWith(QStringLiteral(">.") + extension, Qt::CaseSensitive);
}

void TDocManager::setPendingPlacement(std::unique_ptr<TDocViewPlacement> placement)
{
    m_pendingPlacement = std::move(placement);
}

QObject* FileItemIconContext()
{
    static QObject context;
    if (context.objectName().isEmpty())
        context.setObjectName(QStringLiteral("FileItem"));
    return &context;
}
