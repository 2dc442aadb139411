#include "lib.qtx/source/dialogs/item_views/table_view.h"

#include "lib.qtx/source/actions/shortcuts/key_names.h"
#include "lib.qtx/source/dialogs/item_views/model_utilities.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeView>

#include <cmath>

namespace {

bool IsClaimedKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- Table view.

TTableView::TTableView(QWidget* parent)
    : QTableView(parent)
    , m_helper(new TViewHelper(this))
{
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
}

TTableView::~TTableView() = default;

bool TTableView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsClaimedKey(key->key()) && !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier))) {
            event->accept();
            return true;
        }
    }
    return QAbstractItemView::event(event);
}

void TTableView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool editorOpen = [this] {
        auto* focus = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return focus && isAncestorOf(focus);
    }();
    if (editorOpen && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Up || key == Qt::Key_Down)) {
        // The editor moves on to the next cell with the current index.
        const EditTriggers triggers = editTriggers();
        setEditTriggers(QAbstractItemView::CurrentChanged);
        QAbstractItemView::keyPressEvent(event);
        setEditTriggers(triggers);
        return;
    }
    if (key == Qt::Key_Return) {
        const QModelIndex current = currentIndex();
        if ((current.isValid() && edit(current, QAbstractItemView::EditKeyPressed, event)) || ForwardReturnKey(this)) {
            event->accept();
            return;
        }
    }
    QAbstractItemView::keyPressEvent(event);
}

bool TTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (m_editGuard)
        return QTableView::edit(index, trigger, event);
    m_editGuard = true;
    const bool opened = m_helper->edit(index, trigger, event, [&] { return QTableView::edit(index, trigger, event); });
    m_editGuard = false;
    return opened;
}

void TTableView::editorDestroyed(QObject* editor)
{
    m_helper->restoreFocusPolicy();
    QTableView::editorDestroyed(editor);
}

QItemSelectionModel::SelectionFlags TTableView::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    bool canSelect = true;
    emit const_cast<TTableView*>(this)->signalSelectionCommand(index, canSelect);
    if (!canSelect)
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel* selection = selectionModel();
    if (index.isValid() && selection && selection->isSelected(index) && index.data(kKeepSelectedRole).toBool())
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

void TTableView::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    QAbstractItemModel* itemModel = model();
    if (m_selectLastRow && itemModel && itemModel->rowCount() > 0 && selectionModel()
        && !selectionModel()->hasSelection()) {
        const QModelIndex last = itemModel->index(itemModel->rowCount() - 1, 0);
        selectionModel()->select(last, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TTableView::wheelEvent(QWheelEvent* event)
{
    if (m_helper->forwardWheel(event))
        return;
    QAbstractScrollArea::wheelEvent(event);
}

void TTableView::dragEnterEvent(QDragEnterEvent* event)
{
    QAbstractItemView::dragEnterEvent(event);
}

int TTableView::sizeHintForColumn(int column) const
{
    const int width = QTableView::sizeHintForColumn(column);
    if (m_columnWidthFactor == 1.0f)
        return width;
    return int(std::lround(double(width) * double(m_columnWidthFactor)));
}

void TTableView::selectAll()
{
    if (m_selectAll)
        m_selectAll();
    else
        QAbstractItemView::selectAll();
}

void TTableView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
}

void TTableView::updateGeometries()
{
    executeDelayedItemsLayout();
    QTableView::updateGeometries();
}

void TTableView::startDrag(Qt::DropActions supportedActions)
{
    emit signalUserStartsDragging();
    QTableView::startDrag(supportedActions);
}

void TTableView::_MakeIndexVisible(const QModelIndex& idx)
{
    m_helper->makeIndexVisible(idx);
}

void TTableView::_MakeRowVisible(int row, bool resizeColumnsSmartly)
{
    m_helper->makeRowVisible(row, resizeColumnsSmartly);
}

void TTableView::_FindCommand()
{
    if (QWidget* field = m_helper->filterField())
        field->setFocus(Qt::ShortcutFocusReason);
}

// ---- Header.

TViewHorizontalHeader::TViewHorizontalHeader(QWidget* parent, const TViewColumnInfo* columns)
    : QHeaderView(Qt::Horizontal, parent)
{
    setColumns(columns);
}

TViewHorizontalHeader::~TViewHorizontalHeader() = default;

void TViewHorizontalHeader::setColumns(const TViewColumnInfo* columns)
{
    m_widths.clear();
    m_columns = columns;
    setSortIndicatorShown(HasSortableColumn(columns));
}

void TViewHorizontalHeader::mousePressEvent(QMouseEvent* event)
{
    if (m_enabled) {
        const int section = logicalIndexAt(event->position().toPoint());
        if (section >= 0) {
            if (event->button() == Qt::LeftButton) {
                if (m_columns) {
                    const TViewColumnInfo* entry = FindColumnInfo(m_columns, section);
                    setSectionsClickable(entry && entry->sortable == 1);
                }
            } else {
                resizeSection(section, sectionSizeHint(section));
                if (auto* table = qobject_cast<QTableView*>(parentWidget()))
                    table->resizeColumnToContents(section);
                else if (auto* tree = qobject_cast<QTreeView*>(parentWidget()))
                    tree->resizeColumnToContents(section);
            }
        }
    }
    QHeaderView::mousePressEvent(event);
}

void TViewHorizontalHeader::mouseReleaseEvent(QMouseEvent* event)
{
    QHeaderView::mouseReleaseEvent(event);
    if (m_enabled && m_columns)
        setSectionsClickable(false);
}

QSize TViewHorizontalHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const TViewColumnInfo* entry = FindColumnInfo(m_columns, logicalIndex);
    if (entry && entry->widthHint != 0)
        size.setWidth(entry->widthHint);
    else if (const auto it = m_widths.constFind(logicalIndex); it != m_widths.constEnd())
        size.setWidth(it.value());
    return size;
}

// ---- Free functions.

void ScrollToRow(QAbstractItemView* view, int row)
{
    if (!view || row < 0 || !view->model())
        return;
    const int column = qMax(0, view->currentIndex().column());
    view->scrollTo(view->model()->index(row, column), QAbstractItemView::EnsureVisible);
}

void FitTableHeightAbove(QTableView* table, int globalYLimit, int maximumHeight, int column)
{
    QAbstractItemModel* model = table ? table->model() : nullptr;
    if (!model || model->rowCount() == 0)
        return;
    const int top = table->mapToGlobal(QPoint(0, 0)).y();
    for (int row = model->rowCount() - 1; row >= 0; --row) {
        const QRect cell = table->visualRect(model->index(row, column));
        if (!cell.isValid())
            continue;
        const int bottom = table->viewport()->mapToGlobal(cell.bottomLeft()).y();
        if (globalYLimit >= bottom + 10) {
            table->setFixedHeight(qMin(maximumHeight, bottom - top + 3));
            return;
        }
    }
}
