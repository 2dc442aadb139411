#include "lib.qtx/source/dialogs/item_views/filter_proxy_model.h"

TFilterProxyModel::TFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

TFilterProxyModel::~TFilterProxyModel() = default;

void TFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    if (QAbstractItemModel* source = sourceModel())
        source->sort(column, order);
}
