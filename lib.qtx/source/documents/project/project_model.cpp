// The project as the item model of the project window: group rows, the
// type folders of display mode 1 and the rows of the file items, the
// project's own tool tips and header, its drag payloads, and the handlers
// that keep the cells current as documents are renamed and modified.

#include "lib.qtx/source/documents/project/project.h"

#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_mime_data.h"
#include "lib.qtx/source/documents/document_texts.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project_selection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QItemSelectionModel>

namespace {

constexpr int kColumnCount = 4;
constexpr int kHeaderAlignment = Qt::AlignHCenter | Qt::AlignVCenter; // 132

QString TrGroup(const char* text)
{
    return QCoreApplication::translate("TFileGroup", text);
}

TMimeData* UrlPayload(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return nullptr;
    auto* payload = new TMimeData;
    payload->setUrls(urls);
    return payload;
}

} // namespace

// --- rows ---

void TProject::rebuildModel()
{
    {
        const QSignalBlocker blocker(m_selectionModel);
        m_selectionModel->clear();
        for (TFileGroup* group : std::as_const(m_fileGroups)) {
            for (TFileItem* item : group->items())
                item->modelItem = nullptr;
        }
        clear();
        setColumnCount(kColumnCount);
        TDocManager* manager = GetDocManager();
        const QList<TMetaDocument*> types = manager ? manager->fileTypes(false) : QList<TMetaDocument*>();
        for (TFileGroup* group : std::as_const(m_fileGroups)) {
            appendRow(TFileGroup::modelRow(group));
            if (m_displayMode == 1) {
                for (TMetaDocument* type : types) {
                    const QList<TFileItem*> items = TFileGroup::filterItemsOfType(group->items(), type);
                    for (TFileItem* item : items)
                        appendItemRow(item, group);
                }
            } else {
                for (TFileItem* item : group->items())
                    appendItemRow(item, group);
            }
            sortGroupRow(group);
        }
        if (const TFileGroup* group = fileGroup(m_activeFileGroupId)) {
            if (const TFileItem* item = group->activeItem(); item && item->modelItem)
                m_selectionModel->setCurrentIndex(indexFromItem(item->modelItem), kSelectCurrent);
        }
    }
    emit signalRebuiltModel();
}

QStandardItem* TProject::folderItemForType(TFileGroup* group, TMetaDocument* type)
{
    QStandardItem* groupCell = group ? group->modelItem() : nullptr;
    if (groupCell == nullptr)
        return nullptr;
    for (int row = 0; row < groupCell->rowCount(); ++row) {
        QStandardItem* child = groupCell->child(row);
        if (child && child->type() == 1003 && static_cast<TFileTypeFolderModelItem*>(child)->documentType() == type)
            return child;
    }
    auto* folder = new TFileTypeFolderModelItem(group, type);
    groupCell->appendRow({folder, new TVoidItem, new TVoidItem, new TVoidItem});
    groupCell->sortChildren(0);
    return folder;
}

void TProject::removeEmptyFolders(TFileGroup* group)
{
    QStandardItem* groupCell = group ? group->modelItem() : nullptr;
    if (m_displayMode != 1 || groupCell == nullptr)
        return;
    // The same row is looked at again after a removal.
    for (int row = 0; row < groupCell->rowCount();) {
        QStandardItem* child = groupCell->child(row);
        if (child && child->type() == 1003 && child->rowCount() == 0)
            groupCell->removeRow(row);
        else
            ++row;
    }
}

void TProject::removeFileItemRow(TFileItem* item, bool cleanFolders)
{
    if (item == nullptr)
        return;
    removeItemRow(item);
    if (!cleanFolders)
        return;
    for (TFileGroup* group : std::as_const(m_fileGroups))
        removeEmptyFolders(group);
}

void TProject::sortGroup(TFileGroupId id)
{
    if (TFileGroup* group = fileGroup(id); group && group->modelItem())
        group->modelItem()->sortChildren(0);
    else
        sort(0);
}

TFileItem* TProject::fileItemOfIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    const QStandardItem* head = itemFromIndex(index.siblingAtColumn(0));
    if (head == nullptr || head->type() != 1004)
        return nullptr;
    return static_cast<const TFileItem::TModelItem*>(head)->fileItem();
}

QModelIndex TProject::indexOfFileItem(const TFileItem* item) const
{
    return item && item->modelItem ? indexFromItem(item->modelItem) : QModelIndex();
}

QModelIndex TProject::indexOfFileGroup(const TFileGroup* group) const
{
    return group && group->modelItem() ? indexFromItem(group->modelItem()) : QModelIndex();
}

// --- roles and header ---

QVariant TProject::data(const QModelIndex& index, int role) const
{
    if (role != Qt::ToolTipRole)
        return QStandardItemModel::data(index, role);
    const TFileItem* item = fileItemOfIndex(index);
    if (item == nullptr)
        return QString();
    switch (index.column()) {
    case 1:
        return item->isOpen ? TrGroup("The file is open (it has a tab).<br>Click to close it.")
                            : TrGroup("The file is <b>not</b> opened.<br>Click to open it.");
    case 2:
        return item->isTemporary ? TrGroup("Session File, not persistent in Project") : TrGroup("Persistent in Project");
    case 3: {
        TDocument* document = item->document();
        return document && document->doc_isModified() ? TrGroup("The file has been modified.") : QString();
    }
    default:
        return QString();
    }
}

QVariant TProject::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QStandardItemModel::headerData(section, orientation, role);
    static constexpr const char* kIcons[kColumnCount] = {nullptr, "window_itemviewheader 12",
                                                         "locked_itemviewheader 12", "pen_itemviewheader 16"};
    static constexpr const char* kTips[kColumnCount] = {nullptr, QT_TRANSLATE_NOOP("TProject", "Open Status"),
                                                        QT_TRANSLATE_NOOP("TProject", "File Persistence in Project"),
                                                        QT_TRANSLATE_NOOP("TProject", "Modification Status")};
    switch (role) {
    case Qt::DisplayRole:
        return section == 0 ? ProjectText("Name") : QString();
    case Qt::DecorationRole:
        return kIcons[section] ? QVariant(DocumentNamedIcon(QString::fromLatin1(kIcons[section]))) : QVariant();
    case Qt::ToolTipRole:
        return kTips[section] ? QVariant(ProjectText(kTips[section])) : QVariant();
    case Qt::TextAlignmentRole:
        return kHeaderAlignment;
    default:
        return QStandardItemModel::headerData(section, orientation, role);
    }
}

// --- drag payloads ---

QStringList TProject::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QString::fromLatin1(kDocumentMimeFormat)};
}

QMimeData* TProject::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    const QStandardItem* cell = itemFromIndex(indexes.first());
    if (cell == nullptr)
        return nullptr;
    switch (cell->type()) {
    case 1004: {
        const TFileItem* item = static_cast<const TFileItem::TModelItem*>(cell)->fileItem();
        if (item == nullptr)
            return nullptr;
        TDocument* document = item->document();
        auto* payload = document ? new TDocMimeData(document, true) : new TDocMimeData(item->filePaths());
        setFileGroupData(payload, item->fileGroupId);
        return payload;
    }
    case 1002: {
        const TFileGroup* group = static_cast<const TFileGroup::TModelItem*>(cell)->fileGroup();
        return group ? UrlPayload(group->fileUrlsOfType(nullptr)) : nullptr;
    }
    case 1003: {
        const auto* folder = static_cast<const TFileTypeFolderModelItem*>(cell);
        return folder->fileGroup() ? UrlPayload(folder->fileGroup()->fileUrlsOfType(folder->documentType()))
                                   : nullptr;
    }
    default:
        return nullptr;
    }
}

bool TProject::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    return true;
}

// --- keeping the cells current ---

void TProject::onRenamedDocument(TDocument* document)
{
    if (document == nullptr)
        return;
    const TDocSessionId id = document->sessionId();
    for (TFileGroup* group : std::as_const(m_fileGroups)) {
        for (TFileItem* item : group->items()) {
            if (item->documentId != id)
                continue;
            item->paths = document->filePathUnion();
            refreshItemCells(item);
            group->setDirty();
        }
    }
    saveDefaultProjectIfDirty();
}

void TProject::onDocumentChangeStatus(TDocSessionId id)
{
    const TDocManager* manager = GetDocManager();
    TDocument* document = manager && id.isValid() ? manager->documentBySessionId(id) : nullptr;
    bool foundOpenItem = false;
    for (TFileGroup* group : std::as_const(m_fileGroups)) {
        const TFileItem* firstOpen = nullptr;
        for (const TFileItem* item : group->items()) {
            if (!id.isValid() || item->documentId != id)
                continue;
            if (item->modelItem) {
                const QModelIndex cell = indexFromItem(item->modelItem).siblingAtColumn(3);
                emit dataChanged(cell, cell);
            }
            if (firstOpen == nullptr && item->isOpen)
                firstOpen = item;
        }
        if (firstOpen == nullptr || document == nullptr)
            continue;
        foundOpenItem = true;
        if (group->doc_isModified() != document->doc_isModified() && group->updateHasModifiedDocuments())
            emit signalUpdatedFileGroupChangeStatus(group);
    }
    if (foundOpenItem)
        return;
    for (TFileGroup* group : std::as_const(m_fileGroups)) {
        if (group->updateHasModifiedDocuments())
            emit signalUpdatedFileGroupChangeStatus(group);
    }
}
