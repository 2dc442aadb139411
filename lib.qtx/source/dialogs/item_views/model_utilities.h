#pragma once

// Functions that work on any item model: change notifications for a row, a
// column or everything, row selection through an optional sort proxy,
// depth-first search and traversal, and the action stored in an item.
// Main thread only.

#include <QtCore/QItemSelection>
#include <QtCore/QModelIndex>
#include <QtCore/QVariant>

#include <functional>

class QAbstractItemModel;
class QAction;
class QItemSelectionModel;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class QWidget;

// The item data roles beyond Qt's: the item's QAction, and "keep selected
// when clicked".
inline constexpr int kActionRole = Qt::UserRole + 8;        // 264
inline constexpr int kKeepSelectedRole = Qt::UserRole + 9;  // 265

void NotifyAllDataChanged(QAbstractItemModel* model);
void NotifyColumnChanged(QAbstractItemModel* model, int column);
// Nothing for a row outside 0 to rowCount - 1.
void NotifyRowChanged(QAbstractItemModel* model, int row);
QItemSelection RowSelection(const QAbstractItemModel* model, int row);
// Adds the source row (mapped through the proxy when one is given) to the
// selection.
void SelectModelRow(const QAbstractItemModel* source, int row, const QSortFilterProxyModel* proxy,
                    QItemSelectionModel* selection);
// Everything below the parent, made current.
void SelectAllIndexes(QItemSelectionModel* selection, const QModelIndex& parent);
// -1 when nothing is selected.
int FirstSelectedRow(const QItemSelectionModel* selection);
const QAbstractItemModel* SourceModelOf(const QAbstractItemModel* model);
QModelIndex MapIndexToSource(const QModelIndex& index);
// Null for an invalid index (the model is not asked) or empty data.
QAction* ActionOfIndex(const QModelIndex& index);

using TIndexPredicate = std::function<bool(const QAbstractItemModel*, const QModelIndex&, const QVariant&)>;
// Depth first from the start index's row and column (0 for negative ones);
// without a predicate an index matches when its internal pointer is the
// value's pointer. Invalid when nothing matches.
QModelIndex FindModelIndex(const QAbstractItemModel* model, const QModelIndex& start, const TIndexPredicate& predicate,
                           const QVariant& value);
QModelIndex FindModelIndex(const QAbstractItemModel* model, const QModelIndex& start, const void* internalPointer);
// Every valid index depth first, parents before their children.
void ForEachModelIndex(const QAbstractItemModel* model, const QModelIndex& start,
                       const std::function<void(const QAbstractItemModel*, const QModelIndex&, QWidget*)>& function,
                       QWidget* widget);
// Every item depth first, children before their parent; a column of 0 or
// more restricts the calls to that column.
void ForEachStandardItem(QStandardItemModel* model, const std::function<void(QStandardItem*)>& function, int column,
                         QStandardItem* start);
