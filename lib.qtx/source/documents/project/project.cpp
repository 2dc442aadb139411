#include "lib.qtx/source/documents/project/project.h"

#include "foundation/containers/object_id.h"
#include "foundation/events/event_loop.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/file_path_union.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/application.h"
#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/application/temp_messages.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document_texts.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/document_log.h"
#include "lib.qtx/source/documents/project/project_selection.h"
#include "lib.qtx/source/documents/save_question.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/task_scopes.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QMetaObject>
#include <QtWidgets/QInputDialog>

#include <algorithm>

namespace {

constexpr QItemSelectionModel::SelectionFlags kClearSelectCurrent = QItemSelectionModel::Clear
                                                                     | QItemSelectionModel::Select
                                                                     | QItemSelectionModel::Current; // 19

} // namespace

// --- construction ---

TProject::TProject(QObject* parent, bool persistenceEnabled)
    : QStandardItemModel(parent)
    , m_persistenceEnabled(persistenceEnabled)
    , m_modelGeneration(NewUniqueId())
{
    RegisterApplicationProject(this, true);
    RegisterProjectIdTypes();
    RegisterPlacementMetaTypes();
    m_selectionModel = new QItemSelectionModel(this, this);
    setColumnCount(4);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(DelayCodeMilliseconds(5));
    connect(&m_saveTimer, &QTimer::timeout, this, &TProject::_maybeSaveIfNameless);
}

TProject::~TProject()
{
    m_saveTimer.stop();
    clearAllGroups();
    RegisterApplicationProject(this, false);
}

// --- insertion ---

TFileItemId TProject::insertDoc(TRetainPtr<TDocument> document, EVisibility visibility,
                                const TDocViewPlacement& placement, EExecution execution)
{
    if (!document || qobject_cast<TFileGroup*>(document.get()))
        return {};
    if (execution == EExecution::Synchronous)
        PumpEventLoop("TProject::insertDoc(TRetainPtr<TDocument>, EVisibility, TDocViewPlacement, EExecution)", 1);
    beginInsertFileItems(visibility, placement);
    const TFileItemId id = createFileItemForDocument(document.get(), visibility != EVisibility::Persistent);
    endInsertFileItems({id}, {document.get()});
    if (document->doc_isModified()) {
        if (TDocManager* manager = GetDocManager())
            emit manager->signalDocumentUpdatedChangeStatus(document->sessionId());
    }
    if (execution == EExecution::Synchronous) {
        for (int pump = 0; pump < kViewPumps && !document->hasViews(); ++pump)
            PumpEventLoop("insertDoc: waiting for a view", 1);
    }
    return id;
}

void TProject::beginInsertFileItems(EVisibility visibility, const TDocViewPlacement& placement)
{
    if (const auto& hide = DocumentUiHooks().hideBackstageView)
        hide(0);
    if (++m_insertionDepth != 1)
        return;
    if (m_insertionContext)
        qCWarning(LogProject) << "TProject::beginInsertFileItems";
    m_insertionContext = std::make_unique<TInsertionContext>();
    m_insertionContext->visibility = visibility;
    m_insertionContext->placement = placement;
}

void TProject::endInsertFileItems(const QList<TFileItemId>& itemIds, const QList<TDocument*>& documents)
{
    if (--m_insertionDepth <= 0) {
        m_insertionDepth = 0;
        const EVisibility visibility = m_insertionContext ? m_insertionContext->visibility : EVisibility::Persistent;
        m_insertionContext.reset();
        const bool movedItem = visibility == EVisibility::TemporaryMoved && !itemIds.isEmpty()
                               && itemIds.first().isValid();
        if (m_deferredInsertionDepth == 0 && (!documents.isEmpty() || movedItem)) {
            QList<QPointer<TDocument>> watched;
            for (TDocument* document : documents)
                watched.append(document);
            QMetaObject::invokeMethod(
                this, [this, itemIds, watched] { runDeferredInsertion(itemIds, watched); }, Qt::QueuedConnection);
        }
    }
    markModified();
}

void TProject::runDeferredInsertion(const QList<TFileItemId>& ids, const QList<QPointer<TDocument>>& documents)
{
    {
        const TDepth deferred(m_deferredInsertionDepth);
        for (const QPointer<TDocument>& document : documents) {
            if (document && !document->projectInsertionText().isEmpty() && !isDocumentInProject(document.data()))
                insertDoc(TRetainPtr<TDocument>(document.data()), EVisibility::Temporary,
                          TDocViewPlacement::makeDefault(), EExecution::Asynchronous);
        }
    }
    for (const TFileItemId& id : ids) {
        activateFileItem(id, false, BTakeFocus(true));
        if (const TFileGroup* group = fileGroupOfItem(id))
            emit signalFileGroupInsertion(group->groupId(), id);
    }
    if (const auto& show = DocumentUiHooks().showHeldBackWidgets)
        show();
}

TDocViewPlacement TProject::placementForType(TMetaDocument* type)
{
    if (!m_insertionContext)
        return TDocViewPlacement::makeDefault();
    // Resolved once per insertion, so that every document of it goes to
    // the same group (a group that resolving created included).
    TDocViewPlacement& placement = m_insertionContext->placement;
    placement.resolve(type ? type->id() : 0);
    return placement;
}

TFileItemId TProject::createFileItemForDocument(TDocument* document, bool temporary)
{
    const TDocViewPlacement placement = placementForType(document->type());
    TFileGroup* group = fileGroup(placement.fileGroupId);
    if (group == nullptr)
        group = fileGroup(m_activeFileGroupId);
    if (group == nullptr) {
        qCWarning(LogProject) << "createFileItemForDocument" << "fileGroupFromId";
        return {};
    }

    if (const TFileItemId existing = group->itemIdOfDocument(document); existing.isValid())
        return existing;

    const TFilePathUnion pathUnion = document->filePathUnion();
    if (TFileItem* item = group->findItemByFilePaths(pathUnion)) {
        item->attachDocument(document);
        connectDocument(document);
        refreshItemCells(item);
        if (m_notifyReload)
            emit signalReloadedDocument(item->id, placement, true);
        return item->id;
    }

    const QList<TFileGroup*> groups = m_fileGroups;
    for (TFileGroup* other : groups) {
        if (other == group)
            continue;
        if (const TFileItem* item = other->itemOfDocument(document))
            closeFileItem(item->id, false, 0);
        if (const TFileItem* item = other->findItemByFilePaths(pathUnion)) {
            if (!item->isTemporary)
                temporary = false;
            closeFileItem(item->id, false, 0);
        }
    }

    const TDocManager* manager = GetDocManager();
    TMetaDocument* type = manager && document->type() ? manager->findMetaDocument(document->type()->key())
                                                      : document->type();
    auto* item = new TFileItem(type);
    item->isTemporary = temporary;
    item->attachDocument(document);
    connectDocument(document);
    addItemToGroup(item, group, placement);
    return item->id;
}

void TProject::addItemToGroup(TFileItem* item, TFileGroup* group, const TDocViewPlacement& placement)
{
    group->addItem(item);
    appendItemRow(item, group);
    sortItemRows(item);
    group->setDirty();
    if (m_insertionContext)
        ++m_insertionContext->count;
    emit signalInsertedFileItem(item->id, placement, false);
}

void TProject::insertDocuments(const QList<TDocument*>& documents, const TDocViewPlacement& placement)
{
    if (documents.isEmpty())
        return;
    const TFileItemId activeId = activeFileItemId();
    beginInsertFileItems(EVisibility::TemporaryMoved, placement);
    const bool everyView = TaskScopeValue(TaskTagId<kForceViewForAllDocuments>()) != 0;
    QList<TFileItemId> collected;
    bool metActive = false;
    for (TDocument* document : documents) {
        bool existed = false;
        const TFileItemId id = insertFileItemFromFilePathUnion(document->filePathUnion(), true, &existed);
        if (metActive || !id.isValid())
            continue;
        if (activeId.isValid() && id == activeId) {
            collected = {id};
            metActive = true;
        } else if (everyView || collected.isEmpty()) {
            collected.append(id);
        }
    }
    endInsertFileItems(collected, documents);
}

TFileItemId TProject::insertFileItemFromFilePathUnion(const TFilePathUnion& paths, bool temporary, bool* existed)
{
    TDocManager* manager = GetDocManager();
    TMetaDocument* type = manager ? manager->typeAccepting(paths.filePath(0), false) : nullptr;
    if (type == nullptr)
        return {};
    if (const TFileItem* item = findItemByPathUnion(paths)) {
        if (existed)
            *existed = true;
        return item->id;
    }
    const TDocViewPlacement placement = placementForType(type);
    TFileGroup* group = fileGroup(placement.fileGroupId);
    if (group == nullptr && !placement.fileGroupId.isValid())
        group = fileGroup(m_activeFileGroupId);
    if (group == nullptr) {
        qCWarning(LogProject) << "insertFileItemFromFilePathUnion" << "fileGroupFromId";
        return {};
    }
    auto* item = new TFileItem(type);
    item->paths = paths;
    item->isTemporary = temporary;
    addItemToGroup(item, group, placement);
    return item->id;
}

void TProject::connectDocument(TDocument* document)
{
    connect(document, &TDocument::signalAboutToBeDestroyed, this, &TProject::onDocumentAboutToBeDestroyed,
            Qt::UniqueConnection);
}

void TProject::onDocumentAboutToBeDestroyed(const TDocument* document)
{
    for (TFileGroup* group : std::as_const(m_fileGroups)) {
        if (TFileItem* item = group->itemOfDocument(document))
            item->documentDestroyed(const_cast<TDocument*>(document));
    }
}

// --- model rows ---

void TProject::appendItemRow(TFileItem* item, TFileGroup* group)
{
    QStandardItem* parent = group->modelItem();
    if (parent == nullptr)
        return;
    if (m_displayMode == 1)
        parent = folderItemForType(group, item->metaDocument);
    parent->appendRow({new TFileItem::TModelItem(item), new TFileItem::TStatusItem(this, item, 1005),
                       new TFileItem::TStatusItem(this, item, 1006), new TFileItem::TStatusItem(this, item, 1007)});
}

void TProject::removeItemRow(TFileItem* item)
{
    TFileItem::TModelItem* cell = item->modelItem;
    if (cell == nullptr)
        return;
    item->modelItem = nullptr;
    QStandardItem* parent = cell->parent() ? cell->parent() : invisibleRootItem();
    parent->removeRow(cell->row());
}

void TProject::sortItemRows(const TFileItem* item)
{
    // Rows sort by serial, and serials grow with every new item: an item
    // appended after a younger one is already in place, and the sort of
    // hundreds of rows per insertion is spared.
    const TFileItem::TModelItem* cell = item->modelItem;
    QStandardItem* parent = cell ? cell->parent() : nullptr;
    if (parent == nullptr)
        return;
    const int row = cell->row();
    const QStandardItem* previous = row > 0 ? parent->child(row - 1) : nullptr;
    if (previous && previous->type() == cell->type() && *cell < *previous)
        parent->sortChildren(0);
}

void TProject::sortGroupRow(TFileGroup* group)
{
    if (QStandardItem* groupCell = group->modelItem())
        groupCell->sortChildren(0);
}

void TProject::removeGroupRow(TFileGroup* group)
{
    for (TFileItem* item : group->items())
        item->modelItem = nullptr;
    if (QStandardItem* cell = group->modelItem())
        invisibleRootItem()->removeRow(cell->row());
}

void TProject::refreshItemCells(const TFileItem* item)
{
    const TFileItem::TModelItem* cell = item->modelItem;
    if (cell == nullptr)
        return;
    const QModelIndex head = indexFromItem(cell);
    emit dataChanged(head, head.siblingAtColumn(3));
}

// --- groups ---

TFileGroup* TProject::createFileGroup(int32_t kind, TFileGroupId id, bool quiet)
{
    auto* group = new TFileGroup(id.isValid() ? id : TFileGroupId(GenerateObjectId()), getFunctions());
    group->setDirty();
    group->setPendingLayoutRequest(kind);
    addFileGroup(group, quiet);
    markModified();
    if (m_isStarted) {
        setActiveFileGroup(group->groupId(), false);
        activateActiveItem();
        if (const TFileItem* item = group->activeItem(); item && item->modelItem)
            m_selectionModel->setCurrentIndex(indexFromItem(item->modelItem), kSelectCurrent);
    }
    return group;
}

void TProject::addFileGroup(TFileGroup* group, bool quiet)
{
    if (group == nullptr || m_fileGroupIndex.contains(group->groupId()))
        return;
    m_fileGroups.append(group);
    m_fileGroupIndex.insert(group->groupId(), group);
    connect(group, &TFileGroup::signalSoloMetaDoc, this, &TProject::signalFileGroupSoloedFactory);
    connect(group, &TFileGroup::signalIsDirty, this, &TProject::markModified);
    connect(group, &TDocument::signalNewFilePath, this, [this, group] { groupTitleChanged(group); });
    if (!quiet) {
        appendRow(TFileGroup::modelRow(group));
        emit signalAddedFileGroup(group->groupId());
    }
}

int TProject::fileGroupPosition(const TFileGroup* group) const
{
    return int(m_fileGroups.indexOf(const_cast<TFileGroup*>(group)));
}

void TProject::groupTitleChanged(TFileGroup* group)
{
    if (const TFileGroup::TModelItem* cell = group->modelItem()) {
        const QModelIndex index = indexFromItem(cell);
        emit dataChanged(index, index);
    }
    emit signalUpdatedFileGroupTitle(group->groupId());
    if (m_isDefault)
        saveProject();
}

void TProject::closeFileGroup(TFileGroupId id, int32_t mode)
{
    TFileGroup* group = fileGroup(id);
    if (group == nullptr)
        return;
    if (mode == kCloseByUser)
        emit signalAboutToCloseFileGroup(group);
    closeFileItems(group, nullptr, true);

    if (mode == kCloseSilently || mode == kCloseByUser) {
        m_isClosingFileGroup = true;
        const int position = fileGroupPosition(group);
        removeGroupRow(group);
        m_fileGroups.removeOne(group);
        m_fileGroupIndex.remove(id);
        m_activeGroupHistory.removeAll(id);
        if (m_activeFileGroupId == id) {
            TFileGroupId next;
            while (!m_activeGroupHistory.isEmpty() && !next.isValid()) {
                if (m_fileGroupIndex.contains(m_activeGroupHistory.first()))
                    next = m_activeGroupHistory.first();
                else
                    m_activeGroupHistory.removeFirst();
            }
            if (!next.isValid() && !m_fileGroups.isEmpty())
                next = m_fileGroups[std::min<int>(position, int(m_fileGroups.size()) - 1)]->groupId();
            if (next.isValid())
                setActiveFileGroup(next, true);
            else
                m_activeFileGroupId = TFileGroupId();
        }
        m_isClosingFileGroup = false;
        emit signalClosedFileGroup(id);
        group->doc_destroy();
        markModified();
        if (mode == kCloseSilently)
            emitActivatedFileItem(TFileItemId(), BTakeFocus(false));
    }
    if (mode == kCloseByUser || mode == kCloseItemsKeepGroup)
        activateActiveItem();
}

void TProject::closeAllFileGroups()
{
    const QList<TFileGroup*> groups = m_fileGroups;
    for (const TFileGroup* group : groups)
        closeFileGroup(group->groupId(), kCloseSilently);
}

void TProject::closeOtherFileGroups(TFileGroup* keep)
{
    QList<TDocument*> documents;
    bool persistent = false;
    const QList<TFileGroup*> others = [&] {
        QList<TFileGroup*> list = m_fileGroups;
        list.removeAll(keep);
        return list;
    }();
    for (const TFileGroup* group : others) {
        documents += group->openDocuments();
        persistent = persistent || group->hasPersistentItems();
    }
    const QString question =
        persistent ? ProjectText("One or more file groups contain files marked as persistent for this project. Closing these "
                        "groups will result in the removal of all their files from the project.")
                   : ProjectText("Please confirm you want to close the other file groups. Closing these groups will result in "
                        "the removal of all their files from the project.");
    if (!AskOkCancel(question))
        return;
    const QList<TRetainPtr<TDocument>> keepAlive = TDocument::retainAll(documents);
    TCloseRequest request;
    request.kind = TCloseRequest::kCloseFiles;
    request.documents = &documents;
    if (!AskSaveBeforeClosing(GetMainWindow(), request))
        return;
    for (const TFileGroup* group : others)
        closeFileGroup(group->groupId(), kCloseByUser);
    saveProject();
}

void TProject::deleteFileGroup(TFileGroup* group)
{
    if (group == nullptr || !m_fileGroups.contains(group) || !group->confirmAndClose(true, true))
        return;
    // A group is never bound to a file: a ".wfg" it was opened from or
    // saved to stays on disk.
    if (m_fileGroups.size() > 1) {
        closeFileGroup(group->groupId(), kCloseByUser);
    } else if (group->hasFilePath() || !group->items().isEmpty()) {
        closeFileGroup(group->groupId(), kCloseItemsKeepGroup);
        group->recordInRecentFiles();
        group->setUntitledName({group->type() ? group->type()->defaultUntitledName() : QString(), false});
        recreateFileGroupId(group);
        emit signalUpdatedFileGroupTitle(group->groupId());
    } else {
        ShowTempInfoMessage(ProjectText("A file group needs to be always opened."), 2000);
    }
    if (m_fileGroups.size() == 1) {
        TFileGroup* remaining = m_fileGroups.first();
        if (remaining->groupId() == m_activeFileGroupId && !remaining->hasFilePath())
            remaining->makeUntitledName({remaining->untitledBaseName(), remaining->isUntitledNameGeneric()});
    }
}

void TProject::recreateFileGroupId(TFileGroup* group)
{
    if (group == nullptr)
        return;
    const TFileGroupId oldId = group->groupId();
    const TFileGroupId newId(GenerateObjectId());
    group->setGroupId(newId);
    for (TFileItem* item : group->items())
        item->fileGroupId = newId;
    if (m_fileGroupIndex.remove(oldId) > 0)
        m_fileGroupIndex.insert(newId, group);
    std::replace(m_activeGroupHistory.begin(), m_activeGroupHistory.end(), oldId, newId);
    if (m_activeFileGroupId == oldId)
        m_activeFileGroupId = newId;
    if (m_lastActiveFileGroupId == oldId)
        m_lastActiveFileGroupId = newId;
    if (TDocManager* manager = GetDocManager())
        manager->setPendingPlacement(nullptr);
    emit signalRecreatedFileGroupId(oldId, newId);
}

bool TProject::renameFileGroup(QWidget* parent, TFileGroup* group)
{
    if (group == nullptr)
        return false;
    const TMetaDocument* type = group->type();
    QString current = group->untitledBaseName();
    if (type && current.startsWith(type->defaultUntitledName()))
        current.clear();
    bool accepted = false;
    QString text;
    if (const auto& ask = DocumentUiHooks().askText)
        text = ask(parent, ProjectText("Rename"), ProjectText("Active File Group"), current, &accepted);
    else
        text = QInputDialog::getText(parent, ProjectText("Rename"), ProjectText("Active File Group"), QLineEdit::Normal,
                                     current, &accepted);
    text = text.trimmed();
    if (!accepted || text.isEmpty() || text == current)
        return false;
    // The new name reaches groupTitleChanged through the group's signalNewFilePath.
    group->setUntitledName({text, false});
    return true;
}

void TProject::moveFileGroup(int from, int to)
{
    const int count = int(m_fileGroups.size());
    if (from < 0 || to < 0 || from >= count || to >= count || from == to)
        return;
    m_fileGroups.move(from, to);
    invisibleRootItem()->sortChildren(0);
}

// --- activation ---

bool TProject::setActiveFileGroup(TFileGroupId id, bool force)
{
    if (m_busyDepth != 0 || (id == m_activeFileGroupId && !force))
        return false;
    if (id.isValid() && !m_fileGroupIndex.contains(id))
        return false;
    if (fileGroup(m_activeFileGroupId))
        emit signalAboutToChangeActiveFileGroup();
    const TFileGroupId oldId = m_activeFileGroupId;
    m_activeFileGroupId = id;
    m_lastActiveFileGroupId = id;
    m_activeGroupHistory.removeAll(id);
    m_activeGroupHistory.prepend(id);
    while (m_activeGroupHistory.size() > kActiveGroupHistoryCapacity)
        m_activeGroupHistory.removeLast();
    emit signalActivatedFileGroup(oldId, id);
    for (const TFileGroupId groupId : {id, oldId}) {
        if (const TFileGroup* group = fileGroup(groupId); group && group->modelItem()) {
            const QModelIndex index = indexFromItem(group->modelItem());
            emit dataChanged(index, index, {Qt::FontRole});
        }
    }
    return true;
}

TFileGroup* TProject::activeFileGroup() const
{
    if (!m_isStarted || m_busyDepth != 0)
        return nullptr;
    return fileGroup(m_activeFileGroupId);
}

TFileItemId TProject::activeFileItemId() const
{
    const TFileGroup* group = activeFileGroup();
    return group ? group->activeItemId() : TFileItemId();
}

bool TProject::activateFileItem(TFileItemId id, bool force, BTakeFocus takeFocus)
{
    if (m_closingItemsDepth > 0 || m_isClosingFileGroup)
        return false;
    TFileGroup* group = fileGroupOfItem(id);
    if (group == nullptr)
        return false;
    const bool changed = group->setActiveItem(id);
    setActiveFileGroup(group->groupId(), false);
    if ((changed || force) && group->item(id)) {
        emitActivatedFileItem(id, takeFocus);
        return true;
    }
    return false;
}

void TProject::emitActivatedFileItem(TFileItemId id, BTakeFocus takeFocus)
{
    TFileGroup* group = id.isValid() ? fileGroupOfItem(id) : nullptr;
    if (group) {
        group->setActiveItem(id);
        if (const TFileItem* item = group->item(id); item && item->modelItem)
            m_selectionModel->setCurrentIndex(indexFromItem(item->modelItem), kClearSelectCurrent);
    } else if (!id.isValid()) {
        m_selectionModel->clear();
    }
    emit signalActivatedFileItem(id, takeFocus);
}

void TProject::activateActiveItem()
{
    if (m_busyDepth != 0)
        return;
    TFileGroup* group = activeFileGroup();
    if (group == nullptr)
        return;
    const TFileItemId before = group->activeItemId();
    group->ensureSomeValidActiveFileItemIfPossible(TFileItemId());
    const TFileItemId after = group->activeItemId();
    if (!after.isValid())
        clearActiveItemOfGroup(group->groupId());
    else if (after != before)
        activateFileItem(after, true, BTakeFocus(true));
}

void TProject::activateItemOrActive(TFileItemId id, bool force)
{
    TFileGroup* group = activeFileGroup();
    if (id.isValid() && (group == nullptr || group->item(id))) {
        activateFileItem(id, force, BTakeFocus(true));
        return;
    }
    if (group == nullptr)
        return;
    group->ensureSomeValidActiveFileItemIfPossible(TFileItemId());
    if (group->activeItemId().isValid())
        activateFileItem(group->activeItemId(), force, BTakeFocus(true));
    else
        clearActiveItemOfGroup(group->groupId());
}

void TProject::activateActiveItemOr(TFileItemId fallback)
{
    const TFileGroup* group = activeFileGroup();
    const TFileItemId id = group && group->activeItemId().isValid() ? group->activeItemId() : fallback;
    activateFileItem(id, true, BTakeFocus(true));
}

void TProject::clearActiveItemOfGroup(TFileGroupId id)
{
    if (TFileGroup* group = fileGroup(id))
        group->setActiveItem(TFileItemId());
    emitActivatedFileItem(TFileItemId(), BTakeFocus(true));
}

bool TProject::activateItemOfDocument(TDocument* document, bool activeGroupOnly)
{
    const QList<TFileGroup*> groups = activeGroupOnly ? QList<TFileGroup*>{activeFileGroup()} : m_fileGroups;
    for (const TFileGroup* group : groups) {
        if (const TFileItem* item = group ? group->itemOfDocument(document) : nullptr)
            return activateFileItem(item->id, false, BTakeFocus(true));
    }
    return false;
}

bool TProject::activateItemOfType(const QByteArray& typeKey, bool activeGroupOnly)
{
    const QList<TFileGroup*> groups = activeGroupOnly ? QList<TFileGroup*>{activeFileGroup()} : m_fileGroups;
    for (const TFileGroup* group : groups) {
        if (group == nullptr)
            continue;
        for (const TFileItem* item : group->items()) {
            if (item->metaDocument && item->metaDocument->key() == typeKey)
                return activateFileItem(item->id, false, BTakeFocus(true));
        }
    }
    return false;
}

// --- items ---

bool TProject::closeFileItem(TFileItemId id, bool closeDocument, int closeArgument)
{
    TFileItem* item = findFileItem(id, TFileGroupId());
    TFileGroup* group = item ? fileGroup(item->fileGroupId) : nullptr;
    if (item == nullptr || group == nullptr)
        return false;

    if (closeDocument) {
        if (TDocument* document = item->document()) {
            const TRetainPtr<TDocument> keep(document);
            if (document->hasViews()) {
                if (!document->views().first()->queryClose(closeArgument))
                    return false;
                document->doc_setClosing(true);
            } else if (!document->doc_queryClose(GetMainWindow(), 0, false)) {
                return false;
            }
        }
    }

    // The item may have gone while a view closed.
    item = group->item(id);
    if (item == nullptr)
        return true;
    const TDepth closing(m_closingItemsDepth);
    emit signalBeforeClosingFileItems(group->groupId());
    const TDocument* document = item->document();
    const bool keep = !item->isTemporary && (document == nullptr || document->hasFilePath());
    if (!keep) {
        removeItemRow(item);
        group->removeItem(item);
        removeEmptyFolders(group);
    }
    emit signalClosedFileGroupItem(item, !closeDocument);
    if (keep) {
        // A closed item has no document: the document may be live in
        // another item only.
        item->documentId = TDocSessionId();
        setItemOpen(item, false, false);
    } else {
        delete item;
    }
    group->setDirty();
    return true;
}

void TProject::closeFileItemTab(TFileItemId id, TFileItemId next)
{
    if (const TApplication* application = TheApplication(); application && application->options().keepMessageBoxesOnTop)
        return;
    if (!next.isValid()) {
        if (const auto& propose = DocumentUiHooks().nextFileItem)
            next = propose(id);
    }
    TFileGroup* group = fileGroupOfItem(id);
    if (group == nullptr || !closeFileItem(id, true, 0))
        return;
    if (group->openedItems(nullptr).isEmpty())
        m_selectionModel->clear();
    if (next.isValid() && group->item(next))
        activateFileItem(next, true, BTakeFocus(true));
    else
        activateActiveItem();
}

void TProject::closeFileItems(TFileGroup* group, const QList<TFileItem*>* items, bool force)
{
    if (group == nullptr)
        return;
    const QList<TFileItem*> list = items ? group->itemsAmong(*items) : group->items();
    const TDepth closing(m_closingItemsDepth);
    emit signalBeforeClosingFileItems(group->groupId());
    QList<TFileItem*> removed;
    for (TFileItem* item : list) {
        if (item->isTemporary || force) {
            removeItemRow(item);
            group->removeItem(item);
            removed.append(item);
        }
    }
    for (TFileItem* item : list) {
        emit signalClosedFileGroupItem(item, false);
        if (removed.contains(item)) {
            delete item;
        } else {
            item->documentId = TDocSessionId();
            setItemOpen(item, false, false);
        }
    }
    removeEmptyFolders(group);
    group->setDirty();
}

TFileItemId TProject::moveFileItem(TFileItem* item, const TDocViewPlacement& placement)
{
    if (item == nullptr || !placement.fileGroupId.isValid() || placement.fileGroupId == item->fileGroupId)
        return {};
    TDocument* document = item->document();
    TFileGroup* group = fileGroup(item->fileGroupId);
    if (document == nullptr || group == nullptr)
        return {};
    const TRetainPtr<TDocument> keep(document);
    const bool wasTemporary = item->isTemporary;
    {
        const TDepth closing(m_closingItemsDepth);
        removeItemRow(item);
        group->removeItem(item);
        delete item;
        if (!document->views().isEmpty()) {
            if (const auto& release = DocumentUiHooks().releaseViewFromDockSite)
                release(document->views().first());
        }
    }
    const TFileItemId newId = insertDoc(keep, EVisibility::TemporaryMoved, placement, EExecution::Asynchronous);
    if (TFileItem* moved = findFileItem(newId, TFileGroupId()))
        moved->isTemporary = wasTemporary;
    return newId;
}

void TProject::setItemTemporary(TFileItemId id, bool temporary)
{
    TFileItem* item = findFileItem(id, TFileGroupId());
    if (item == nullptr || !item->setTemporary(temporary))
        return;
    if (TFileGroup* group = fileGroup(item->fileGroupId))
        group->setDirty();
    refreshItemCells(item);
}

void TProject::setItemOpen(TFileItem* item, bool open, bool quiet)
{
    TFileGroup* group = item ? fileGroup(item->fileGroupId) : nullptr;
    if (group == nullptr)
        return;
    group->setItemOpened(item, open);
    if (const TFileItem::TModelItem* cell = item->modelItem) {
        QStandardItem* parent = cell->parent();
        if (QStandardItem* persistence = parent ? parent->child(cell->row(), 2) : nullptr)
            persistence->setEnabled(open);
        if (!quiet)
            refreshItemCells(item);
    }
}

void TProject::makeAllItemsPersistent(TFileGroupId id)
{
    TFileGroup* group = fileGroup(id);
    if (group == nullptr)
        return;
    bool changed = false;
    for (TFileItem* item : group->items())
        changed = item->setTemporary(false) || changed;
    if (!changed)
        return;
    group->setDirty();
    for (const TFileItem* item : group->items())
        refreshItemCells(item);
}

void TProject::closeDocumentEverywhere(TDocument* document)
{
    const QList<TFileGroup*> groups = m_fileGroups;
    for (const TFileGroup* group : groups) {
        if (const TFileItem* item = group->itemOfDocument(document))
            closeFileItem(item->id, false, 0);
    }
    activateActiveItem();
}

void TProject::closeItemOfDocument(TDocument* document)
{
    const TFileItemId id = fileItemOfDocument(document);
    if (id.isValid())
        closeFileItemTab(id, TFileItemId());
    if (m_closingItemsDepth != 0)
        emit signalReplacingFileItem();
}

void TProject::reloadPhase(int step)
{
    switch (step) {
    case 0:
        ++m_closingItemsDepth;
        m_notifyReload = true;
        break;
    case 1:
        --m_closingItemsDepth;
        break;
    case 2:
        m_notifyReload = false;
        break;
    default:
        break;
    }
}

// --- look-ups ---

TFileGroup* TProject::fileGroupOfItem(TFileItemId id) const
{
    if (!id.isValid())
        return nullptr;
    for (TFileGroup* group : m_fileGroups) {
        if (group->item(id))
            return group;
    }
    return nullptr;
}

TFileGroupId TProject::fileGroupIdOfItem(TFileItemId id) const
{
    const TFileGroup* group = fileGroupOfItem(id);
    return group ? group->groupId() : TFileGroupId();
}

TFileItem* TProject::findFileItem(TFileItemId id, TFileGroupId groupId) const
{
    if (groupId.isValid()) {
        const TFileGroup* group = fileGroup(groupId);
        return group ? group->item(id) : nullptr;
    }
    const TFileGroup* group = fileGroupOfItem(id);
    return group ? group->item(id) : nullptr;
}

TFileItemId TProject::fileItemOfDocument(const TDocument* document) const
{
    for (const TFileGroup* group : m_fileGroups) {
        if (const TFileItemId id = group->itemIdOfDocument(document); id.isValid())
            return id;
    }
    return {};
}

TFileItem* TProject::findItemByPathUnion(const TFilePathUnion& paths) const
{
    for (const TFileGroup* group : m_fileGroups) {
        if (TFileItem* item = group->findItemByFilePaths(paths))
            return item;
    }
    return nullptr;
}

bool TProject::isDocumentInProject(const TDocument* document) const
{
    return fileItemOfDocument(document).isValid();
}

bool TProject::isPathKnown(const QString& path) const
{
    return m_knownPaths.contains(TPath(path).text());
}

QList<TDocument*> TProject::loadedDocumentsOfItems(const QList<TFileItemId>& ids) const
{
    QList<TDocument*> documents;
    for (const TFileItemId& id : ids) {
        const TFileItem* item = findFileItem(id, TFileGroupId());
        if (TDocument* document = item ? item->document() : nullptr; document && !documents.contains(document))
            documents.append(document);
    }
    return documents;
}

QList<TRetainPtr<TDocument>> TProject::documentsOfItems(const QList<TFileItemId>& ids)
{
    QList<TRetainPtr<TDocument>> documents;
    for (const TFileItemId& id : ids) {
        TFileItem* item = findFileItem(id, TFileGroupId());
        if (TRetainPtr<TDocument> document = item ? item->openDocument() : TRetainPtr<TDocument>())
            documents.append(std::move(document));
    }
    return documents;
}

QStringList TProject::filePathsOfItems(const QList<TFileItem*>& items) const
{
    return TFileItem::allFilePaths(items);
}

TFileItemSelection TProject::collectItems(const TFileItemQuery& query, bool* found) const
{
    TFileItemSelection selection;
    for (const TFileGroup* group : m_fileGroups) {
        if (query.fileGroupId.isValid() && group->groupId() != query.fileGroupId)
            continue;
        TFileItemSelectionEntry entry{group->groupId(), {}};
        for (const TFileItem* item : group->items()) {
            if (!query.typeKeys.isEmpty() && !(item->metaDocument && query.typeKeys.contains(item->metaDocument->key())))
                continue;
            if (query.onlyModified) {
                TDocument* document = item->document();
                if (document == nullptr || !document->doc_isModified())
                    continue;
            }
            if ((item->isOpen && !query.includeOpened) || (!item->isOpen && !query.includeClosed))
                continue;
            if (found) {
                *found = true;
                return {};
            }
            entry.items.append({item->id, false});
        }
        if (!entry.items.isEmpty())
            selection.append(entry);
    }
    return selection;
}

TFileGroup* TProject::fileGroupOfFirstItem(const QList<TFileItemId>& ids) const
{
    return ids.isEmpty() ? nullptr : fileGroupOfItem(ids.first());
}

QByteArray TProject::typeKeyOfFirstItem(const QList<TFileItemId>& ids) const
{
    const TFileItem* item = ids.isEmpty() ? nullptr : findFileItem(ids.first(), TFileGroupId());
    return item && item->metaDocument ? item->metaDocument->key() : QByteArray();
}

QList<TFileItem*> TProject::itemsOfVariants(const QVariantList& variants) const
{
    QList<TFileItem*> items;
    if (variants.isEmpty())
        return items;
    const auto idOf = [](const QVariant& value) {
        return value.canConvert<TFileItemId>() ? value.value<TFileItemId>() : TFileItemId(value.toLongLong());
    };
    const TFileGroup* group = fileGroupOfItem(idOf(variants.first()));
    if (group == nullptr)
        return items;
    for (const QVariant& value : variants) {
        if (TFileItem* item = group->item(idOf(value)))
            items.append(item);
    }
    return items;
}

IDocView* TProject::viewForFileItem(QObject* tabArea, TFileItemId id)
{
    TFileItem* item = findFileItem(id, TFileGroupId());
    if (item == nullptr || item->metaDocument == nullptr)
        return nullptr;
    const TRetainPtr<TDocument> document = item->openDocument();
    if (!document)
        return nullptr;
    connectDocument(document.get());
    if (document->hasViews())
        return document->views().first();
    return item->metaDocument->createView(tabArea, document.get());
}

TFileItem* TProject::contextFileItem() const
{
    return m_contextItemId.isValid() ? findFileItem(m_contextItemId, TFileGroupId()) : nullptr;
}

TFileGroupId TProject::firstEmptyGroupWithLayout(int kind) const
{
    const auto& layout = DocumentUiHooks().fileGroupLayout;
    if (!layout)
        return {};
    for (const TFileGroup* group : m_fileGroups) {
        if (group->items().isEmpty() && !layout(group->groupId(), kind).isEmpty())
            return group->groupId();
    }
    return {};
}

// --- state ---

void TProject::markModified()
{
    if (m_busyDepth != 0)
        return;
    m_isModified = true;
    // Many changes in one turn give one deferred save.
    if (!m_isLoading && m_persistenceEnabled && !m_saveTimer.isActive())
        m_saveTimer.start();
}

TProjectFunction TProject::getFunctions()
{
    const QPointer<TProject> guard(this);
    return TProjectFunction([guard](const TPath& path, TProjectFunction::EOpcode opcode) {
        if (guard)
            guard->updateKnownPaths(path, opcode);
    });
}

void TProject::updateKnownPaths(const TPath& path, TProjectFunction::EOpcode opcode)
{
    if (opcode == TProjectFunction::kPathAdded) {
        ++m_knownPaths[path.text()];
        return;
    }
    const auto entry = m_knownPaths.find(path.text());
    if (entry != m_knownPaths.end() && --entry.value() <= 0)
        m_knownPaths.erase(entry);
}

void TProject::start()
{
    if (m_fileGroups.isEmpty())
        createFileGroup(2, TFileGroupId(), false);
    if (!fileGroup(m_activeFileGroupId)) {
        m_activeFileGroupId = TFileGroupId();
        setActiveFileGroup(m_fileGroups.first()->groupId(), true);
    }
    connectManager();
    m_isStarted = true;
    takeSnapshot();
}

void TProject::connectManager()
{
    TDocManager* manager = GetDocManager();
    if (manager == nullptr)
        return;
    connect(manager, &TDocManager::signalDocumentUpdatedChangeStatus, this, &TProject::onDocumentChangeStatus,
            Qt::UniqueConnection);
    connect(manager, &TDocManager::signalRenamedDocument, this, &TProject::onRenamedDocument, Qt::UniqueConnection);
}

void TProject::_maybeSaveIfNameless()
{
    saveDefaultProjectIfDirty();
}

// --- hooks: nothing in the base ---

void TProject::serializeOverride(TArchiveSerializer&, const TArchiveKey&) {}

bool TProject::deserializeOverride(TArchiveDeserializer&, const TArchiveKey&)
{
    return false;
}

void TProject::serializeComparableState(QDataStream&) {}
void TProject::afterLoading(bool) {}
void TProject::resetOwnState() {}
void TProject::afterClosing(const TCloseOptions&) {}
void TProject::afterEnding(bool) {}
void TProject::beforeSaving() {}
void TProject::afterSaving(const QString&) {}
void TProject::afterBecomingExplicit() {}
void TProject::aboutToCloseMainWindow() {}
void TProject::aboutToQuit() {}
