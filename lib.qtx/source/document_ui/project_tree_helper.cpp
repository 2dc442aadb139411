#include "lib.qtx/source/document_ui/project_tree_helper.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/file_item.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

namespace {

constexpr int kFileItemRole = Qt::UserRole;
constexpr int kFileGroupRole = Qt::UserRole + 1;

// Shared by every helper: a change of marks made by the reaction itself
// must not be reacted to again.
int gCheckChangeDepth = 0;

struct TDepthGuard
{
    TDepthGuard() { ++gCheckChangeDepth; }
    ~TDepthGuard() { --gCheckChangeDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;
};

Qt::CheckState StateOfChildren(const QTreeWidgetItem* group)
{
    int checked = 0;
    const int count = group->childCount();
    for (int i = 0; i < count; ++i)
        checked += group->child(i)->checkState(0) == Qt::Checked ? 1 : 0;
    if (count > 0 && checked == count)
        return Qt::Checked;
    if (count > 0 && checked == 0)
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

void SetState(QTreeWidgetItem* row, Qt::CheckState state)
{
    if (row->checkState(0) != state)
        row->setCheckState(0, state);
}

} // namespace

TProjectTreeHelper::TProjectTreeHelper(QTreeWidget* tree, int32_t mode, bool showPaths)
    : QObject(tree)
    , m_tree(tree)
    , m_mode(mode)
    , m_checkMode(mode == kCheckBoxes)
    , m_showPaths(showPaths)
{
    if (m_checkMode) {
        connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) { onItemClicked(row); });
        connect(tree->model(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex&, const QList<int>& roles) {
                    if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
                        onItemCheckChanged(topLeft);
                });
    } else {
        connect(tree, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem* row) { onItemDoubleClicked(row); });
    }
    if (showPaths) {
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tree->header()->setStretchLastSection(true);
    }
    tree->setSelectionMode(mode == kSingleSelection ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::NoSelection);
}

TProjectTreeHelper::~TProjectTreeHelper() = default;

bool TProjectTreeHelper::isFileItemRow(const QTreeWidgetItem* row)
{
    return fileItemIdOf(row).isValid();
}

bool TProjectTreeHelper::isFileGroupRow(const QTreeWidgetItem* row)
{
    return fileGroupIdOf(row).isValid();
}

bool TProjectTreeHelper::isRootRow(const QTreeWidgetItem* row)
{
    return row && !isFileItemRow(row) && !isFileGroupRow(row);
}

TFileItemId TProjectTreeHelper::fileItemIdOf(const QTreeWidgetItem* row)
{
    return row ? row->data(0, kFileItemRole).value<TFileItemId>() : TFileItemId();
}

TFileGroupId TProjectTreeHelper::fileGroupIdOf(const QTreeWidgetItem* row)
{
    return row ? row->data(0, kFileGroupRole).value<TFileGroupId>() : TFileGroupId();
}

void TProjectTreeHelper::fill(const TFileItemSelection& selection)
{
    // The marks set while filling are no user's changes. The model keeps
    // its signals, so that a visible tree follows the rows it loses.
    const TDepthGuard filling;
    m_tree->clear();
    TProject* project = GetProject();

    m_multiGroup = selection.size() > 1;
    QTreeWidgetItem* root = nullptr;
    if (m_checkMode && m_multiGroup) {
        root = new QTreeWidgetItem(m_tree);
        root->setText(0, QCoreApplication::translate("TProjectTreeHelper", "All Files"));
        root->setIcon(0, DocumentNamedIcon(QStringLiteral("Korvane 16")));
        root->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        root->setCheckState(0, Qt::PartiallyChecked);
    }

    int fileRowCount = 0;
    for (const TFileItemSelectionEntry& entry : selection) {
        if (entry.items.isEmpty() || project == nullptr)
            continue;
        TFileGroup* group = project->fileGroup(entry.fileGroupId);
        if (group == nullptr)
            continue;
        auto* groupRow = root ? new QTreeWidgetItem(root) : new QTreeWidgetItem(m_tree);
        groupRow->setText(0, TFileGroup::displayTitleOf(group));
        groupRow->setIcon(0, group->groupIcon());
        groupRow->setFlags(m_checkMode ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::ItemIsEnabled);
        groupRow->setData(0, kFileGroupRole, QVariant::fromValue(entry.fileGroupId));
        if (m_checkMode)
            groupRow->setCheckState(0, Qt::PartiallyChecked);

        for (const auto& [itemId, checked] : entry.items) {
            TFileItem* item = group->item(itemId);
            if (item == nullptr)
                continue;
            auto* fileRow = new QTreeWidgetItem(groupRow);
            fileRow->setText(0, item->listName());
            if (item->metaDocument)
                fileRow->setIcon(0, item->metaDocument->icon(m_tree));
            fileRow->setFlags(m_checkMode ? Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
                                          : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            fileRow->setData(0, kFileItemRole, QVariant::fromValue(itemId));
            if (m_checkMode)
                fileRow->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
            if (m_showPaths) {
                QStringList paths = item->filePaths();
                for (QString& path : paths)
                    path = TPath::nativeText(path);
                fileRow->setText(1, paths.join(QStringLiteral(" | ")));
            }
            ++fileRowCount;
        }
        groupRow->sortChildren(0, Qt::AscendingOrder);
    }

    if (fileRowCount > 0) {
        if (m_checkMode)
            updateParentCheckStates();
    } else if (root) {
        delete root;
    }
    m_tree->expandAll();
}

QList<QTreeWidgetItem*> TProjectTreeHelper::groupRows() const
{
    QList<QTreeWidgetItem*> rows;
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it) {
        if (isFileGroupRow(*it))
            rows.append(*it);
    }
    return rows;
}

QList<QTreeWidgetItem*> TProjectTreeHelper::fileRows() const
{
    QList<QTreeWidgetItem*> rows;
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it) {
        if (isFileItemRow(*it))
            rows.append(*it);
    }
    return rows;
}

void TProjectTreeHelper::updateParentCheckStates()
{
    const QList<QTreeWidgetItem*> groups = groupRows();
    bool allChecked = true;
    bool allUnchecked = true;
    for (QTreeWidgetItem* group : groups) {
        const Qt::CheckState state = StateOfChildren(group);
        SetState(group, state);
        allChecked = allChecked && state == Qt::Checked;
        allUnchecked = allUnchecked && state == Qt::Unchecked;
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = m_tree->topLevelItem(i);
        if (!isRootRow(root))
            continue;
        if (groups.isEmpty() || allChecked)
            SetState(root, Qt::Checked);
        else if (allUnchecked)
            SetState(root, Qt::Unchecked);
        else
            SetState(root, Qt::PartiallyChecked);
    }
}

void TProjectTreeHelper::onItemCheckChanged(const QModelIndex& index)
{
    const TDepthGuard guard;
    if (gCheckChangeDepth > 1)
        return;
    QTreeWidgetItem* row = m_tree->itemFromIndex(index.siblingAtColumn(0));
    if (row == nullptr)
        return;

    if (isFileItemRow(row)) {
        // The click that follows the box's own change must not toggle again.
        m_suppressNextClick = true;
        QTimer::singleShot(0, this, [this] { m_suppressNextClick = false; });
        updateParentCheckStates();
    } else if (isFileGroupRow(row)) {
        const Qt::CheckState state = StateOfChildren(row) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        for (int i = 0; i < row->childCount(); ++i)
            SetState(row->child(i), state);
        updateParentCheckStates();
    } else {
        setAllChecked(checkStateOfItems().first == kAllChecked ? Qt::Unchecked : Qt::Checked);
    }

    const auto [state, checked] = checkStateOfItems();
    emit signalSomeCheckStateChange(state, checked);
    m_tree->resizeColumnToContents(0);
}

void TProjectTreeHelper::onItemClicked(QTreeWidgetItem* row)
{
    if (!m_suppressNextClick && row && isFileItemRow(row) && (row->flags() & Qt::ItemIsUserCheckable))
        row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    m_suppressNextClick = false;
}

void TProjectTreeHelper::onItemDoubleClicked(QTreeWidgetItem* row)
{
    // A double click on a file row only selects it; on a group or the root
    // row it ends the dialog.
    if (row == nullptr || isFileItemRow(row))
        return;
    if (auto* dialog = qobject_cast<QDialog*>(m_tree->window()))
        dialog->accept();
}

std::pair<TProjectTreeHelper::EItemsCheckState, int> TProjectTreeHelper::checkStateOfItems() const
{
    const QList<QTreeWidgetItem*> rows = fileRows();
    int checked = 0;
    for (const QTreeWidgetItem* row : rows)
        checked += row->checkState(0) == Qt::Checked ? 1 : 0;
    if (rows.isEmpty())
        return {kNoRows, 0};
    if (checked == 0)
        return {kNoneChecked, 0};
    return {checked == rows.size() ? kAllChecked : kSomeChecked, checked};
}

QList<TFileItemId> TProjectTreeHelper::checkedFileItemIds() const
{
    QList<TFileItemId> ids;
    for (const QTreeWidgetItem* row : fileRows()) {
        if (row->checkState(0) == Qt::Checked)
            ids.append(fileItemIdOf(row));
    }
    return ids;
}

QList<TFileItem*> TProjectTreeHelper::chosenFileItems() const
{
    QList<TFileItemId> ids;
    if (m_checkMode) {
        ids = checkedFileItemIds();
    } else {
        for (const QTreeWidgetItem* row : m_tree->selectedItems()) {
            if (isFileItemRow(row))
                ids.append(fileItemIdOf(row));
        }
    }
    QList<TFileItem*> items;
    const TProject* project = GetProject();
    if (project == nullptr)
        return items;
    for (const TFileItemId id : std::as_const(ids)) {
        if (TFileItem* item = project->findFileItem(id, TFileGroupId()))
            items.append(item);
    }
    return items;
}

void TProjectTreeHelper::setAllChecked(Qt::CheckState state)
{
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it)
        SetState(*it, state);
}

void TProjectTreeHelper::checkIds(const QList<TFileItemId>& ids)
{
    for (QTreeWidgetItem* row : fileRows()) {
        if (ids.contains(fileItemIdOf(row)))
            SetState(row, Qt::Checked);
    }
}

void TProjectTreeHelper::checkId(TFileItemId id)
{
    if (id.isValid())
        checkIds({id});
}
