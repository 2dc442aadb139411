#include "lib.qtx/source/dialogs/item_views/view_helper.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>

const TColumnDescriptor* FindColumnDescriptor(const TColumnDescriptor* table, int column)
{
    for (const TColumnDescriptor* entry = table; entry && entry->column >= 0; ++entry) {
        if (entry->column == column)
            return entry;
    }
    return nullptr;
}

bool HasSortableColumn(const TColumnDescriptor* table)
{
    for (const TColumnDescriptor* entry = table; entry && entry->column >= 0; ++entry) {
        if (entry->sortable == 1)
            return true;
    }
    return false;
}

TViewHelper::TViewHelper(QAbstractItemView* view)
    : QObject(view)
    , m_view(view)
{
}

TViewHelper::~TViewHelper() = default;

QHeaderView* TViewHelper::horizontalHeader() const
{
    if (auto* table = qobject_cast<QTableView*>(m_view))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(m_view))
        return tree->header();
    return nullptr;
}

void TViewHelper::setColumns(const TColumnDescriptor* table)
{
    m_columns = table;
    QHeaderView* header = horizontalHeader();
    if (!header || !table)
        return;
    const TColumnDescriptor* last = nullptr;
    for (const TColumnDescriptor* entry = table; entry->column >= 0; ++entry) {
        if (entry->column < header->count())
            header->setSectionResizeMode(entry->column, QHeaderView::ResizeMode(entry->resizeMode));
        if (!last || entry->column > last->column)
            last = entry;
    }
    header->setStretchLastSection(last && last->resizeMode == QHeaderView::Stretch);
}

bool TViewHelper::openEditor(const std::function<bool()>& baseEdit)
{
    const int policy = int(m_view->focusPolicy());
    const bool opened = baseEdit();
    if (opened && m_savedFocusPolicy < 0)
        m_savedFocusPolicy = policy;
    return opened;
}

void TViewHelper::restoreFocusPolicy()
{
    if (m_savedFocusPolicy >= 0)
        m_view->setFocusPolicy(Qt::FocusPolicy(m_savedFocusPolicy));
    m_savedFocusPolicy = -1;
}

bool TViewHelper::wheelEvent(QWheelEvent* event)
{
    (void)event;
    return false;
}

void TViewHelper::refitColumns(int fromColumn)
{
    QHeaderView* header = horizontalHeader();
    if (!header)
        return;
    for (int column = qMax(0, fromColumn); column < header->count(); ++column) {
        const TColumnDescriptor* entry = FindColumnDescriptor(m_columns, column);
        const bool fits = !entry || (entry->resizeMode == QHeaderView::Interactive && entry->flag == 1);
        if (!fits || header->isSectionHidden(column))
            continue;
        if (auto* table = qobject_cast<QTableView*>(m_view))
            table->resizeColumnToContents(column);
        else if (auto* tree = qobject_cast<QTreeView*>(m_view))
            tree->resizeColumnToContents(column);
    }
}

void TViewHelper::makeIndexVisible(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QRect rect = m_view->visualRect(index);
    if (rect.isValid() && m_view->viewport()->rect().contains(rect))
        return;
    m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TViewHelper::makeRowVisible(int row, bool resizeColumnsSmartly)
{
    QAbstractItemModel* itemModel = m_view->model();
    if (row < 0 || !itemModel)
        return;
    const int column = qMax(0, m_view->currentIndex().column());
    makeIndexVisible(itemModel->index(row, column));
    if (resizeColumnsSmartly)
        refitColumns(column);
}
