#include "lib.qtx/source/dialogs/item_views/model_utilities.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QAction>
#include <QtGui/QStandardItemModel>

void NotifyAllDataChanged(QAbstractItemModel* model)
{
    if (!model)
        return;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    if (rows > 0 && columns > 0)
        emit model->dataChanged(model->index(0, 0), model->index(rows - 1, columns - 1));
}

void NotifyColumnChanged(QAbstractItemModel* model, int column)
{
    if (!model)
        return;
    const int rows = model->rowCount();
    if (rows > 0 && column >= 0 && column < model->columnCount())
        emit model->dataChanged(model->index(0, column), model->index(rows - 1, column));
}

void NotifyRowChanged(QAbstractItemModel* model, int row)
{
    if (!model || row < 0 || row >= model->rowCount())
        return;
    const int columns = model->columnCount();
    if (columns > 0)
        emit model->dataChanged(model->index(row, 0), model->index(row, columns - 1));
}

QItemSelection RowSelection(const QAbstractItemModel* model, int row)
{
    if (!model || row < 0 || row >= model->rowCount() || model->columnCount() <= 0)
        return {};
    return QItemSelection(model->index(row, 0), model->index(row, model->columnCount() - 1));
}

void SelectModelRow(const QAbstractItemModel* source, int row, const QSortFilterProxyModel* proxy,
                    QItemSelectionModel* selection)
{
    if (!selection)
        return;
    QItemSelection rows = RowSelection(source, row);
    if (proxy)
        rows = proxy->mapSelectionFromSource(rows);
    if (!rows.indexes().isEmpty())
        selection->select(rows, QItemSelectionModel::Select);
}

void SelectAllIndexes(QItemSelectionModel* selection, const QModelIndex& parent)
{
    const QAbstractItemModel* model = selection ? selection->model() : nullptr;
    if (!model)
        return;
    const int rows = model->rowCount(parent);
    const int columns = model->columnCount(parent);
    if (rows <= 0 || columns <= 0)
        return;
    const QItemSelection all(model->index(0, 0, parent), model->index(rows - 1, columns - 1, parent));
    selection->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
}

int FirstSelectedRow(const QItemSelectionModel* selection)
{
    if (!selection)
        return -1;
    const QModelIndexList rows = selection->selectedRows(0);
    return rows.isEmpty() ? -1 : rows.first().row();
}

const QAbstractItemModel* SourceModelOf(const QAbstractItemModel* model)
{
    if (const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(model))
        return proxy->sourceModel();
    return model;
}

QModelIndex MapIndexToSource(const QModelIndex& index)
{
    if (const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(index.model()))
        return proxy->mapToSource(index);
    return index;
}

QAction* ActionOfIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    const QVariant data = index.data(kActionRole);
    return data.isValid() ? data.value<QAction*>() : nullptr;
}

namespace {

QModelIndex FindFrom(const QAbstractItemModel* model, const QModelIndex& parent, int firstRow, int column,
                     const std::function<bool(const QModelIndex&)>& matches)
{
    const int rows = model->rowCount(parent);
    for (int row = firstRow; row < rows; ++row) {
        const QModelIndex index = model->index(row, column, parent);
        if (!index.isValid())
            continue;
        if (matches(index))
            return index;
        if (model->hasChildren(index)) {
            const QModelIndex found = FindFrom(model, index, 0, column, matches);
            if (found.isValid())
                return found;
        }
    }
    return {};
}

void WalkFrom(const QAbstractItemModel* model, const QModelIndex& parent, int firstRow, int column,
              const std::function<void(const QAbstractItemModel*, const QModelIndex&, QWidget*)>& function,
              QWidget* widget)
{
    const int rows = model->rowCount(parent);
    for (int row = firstRow; row < rows; ++row) {
        const QModelIndex index = model->index(row, column, parent);
        if (!index.isValid())
            continue;
        function(model, index, widget);
        if (model->hasChildren(index))
            WalkFrom(model, index, 0, column, function, widget);
    }
}

void WalkItem(QStandardItem* item, const std::function<void(QStandardItem*)>& function, int column)
{
    for (int row = 0; row < item->rowCount(); ++row) {
        for (int c = 0; c < item->columnCount(); ++c) {
            if (QStandardItem* child = item->child(row, c))
                WalkItem(child, function, column);
        }
    }
    if (column < 0 || item->column() == column)
        function(item);
}

} // namespace

QModelIndex FindModelIndex(const QAbstractItemModel* model, const QModelIndex& start, const TIndexPredicate& predicate,
                           const QVariant& value)
{
    if (!model)
        return {};
    const int firstRow = qMax(0, start.row());
    const int column = qMax(0, start.column());
    return FindFrom(model, start.parent(), firstRow, column, [&](const QModelIndex& index) {
        if (predicate)
            return predicate(model, index, value);
        return index.internalPointer() == value.value<void*>();
    });
}

QModelIndex FindModelIndex(const QAbstractItemModel* model, const QModelIndex& start, const void* internalPointer)
{
    return FindModelIndex(model, start, {}, QVariant::fromValue(const_cast<void*>(internalPointer)));
}

void ForEachModelIndex(const QAbstractItemModel* model, const QModelIndex& start,
                       const std::function<void(const QAbstractItemModel*, const QModelIndex&, QWidget*)>& function,
                       QWidget* widget)
{
    if (!model || !function)
        return;
    WalkFrom(model, start.parent(), qMax(0, start.row()), qMax(0, start.column()), function, widget);
}

void ForEachStandardItem(QStandardItemModel* model, const std::function<void(QStandardItem*)>& function, int column,
                         QStandardItem* start)
{
    if (!model || !function)
        return;
    if (start) {
        WalkItem(start, function, column);
        return;
    }
    QStandardItem* root = model->invisibleRootItem();
    for (int row = 0; row < root->rowCount(); ++row) {
        for (int c = 0; c < root->columnCount(); ++c) {
            if (QStandardItem* item = root->child(row, c))
                WalkItem(item, function, column);
        }
    }
}
