#include "lib.qtx/source/dialogs/item_views/tree_view.h"

#include "lib.qtx/source/dialogs/item_views/model_utilities.h"
#include "lib.qtx/source/dialogs/item_views/view_helper.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

namespace {

// Moving through a tree wins over application shortcuts on these keys,
// whatever the modifiers.
bool IsTreeNavigationKey(int key)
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

bool ClaimNavigationKey(QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || !IsTreeNavigationKey(static_cast<QKeyEvent*>(event)->key()))
        return false;
    event->accept();
    return true;
}

QTreeWidgetItem* FindInChildren(QTreeWidgetItem* item, const QVariant& value)
{
    if (item->data(0, Qt::UserRole) == value)
        return item;
    for (int child = 0; child < item->childCount(); ++child) {
        if (QTreeWidgetItem* found = FindInChildren(item->child(child), value))
            return found;
    }
    return nullptr;
}

} // namespace

TTreeView::TTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_helper(new TViewHelper(this))
{
    setUniformRowHeights(true);
    setWordWrap(false);
    connect(this, &QTreeView::expanded, this, &TTreeView::_Expanded);
    connect(this, &QTreeView::collapsed, this, &TTreeView::_Collapsed);
    connect(this, &QAbstractItemView::doubleClicked, this, &TTreeView::_DoubleClicked);
}

TTreeView::~TTreeView() = default;

bool TTreeView::event(QEvent* event)
{
    if (ClaimNavigationKey(event))
        return true;
    return QTreeView::event(event);
}

bool TTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // An edit the helper starts itself goes straight to the base view.
    if (m_editing)
        return QTreeView::edit(index, trigger, event);
    m_editing = true;
    const bool opened = m_helper->edit(index, trigger, event, [&] { return QTreeView::edit(index, trigger, event); });
    m_editing = false;
    return opened;
}

void TTreeView::editorDestroyed(QObject* editor)
{
    m_helper->restoreFocusPolicy();
    QTreeView::editorDestroyed(editor);
}

QItemSelectionModel::SelectionFlags TTreeView::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    if (index.isValid() && selectionModel() && selectionModel()->isSelected(index)
        && index.data(kKeepSelectedRole).toBool())
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

void TTreeView::_MakeIndexVisible(const QModelIndex& idx)
{
    m_helper->makeIndexVisible(idx);
}

void TTreeView::_MakeRowVisible(int row, bool resizeColumnsSmartly)
{
    m_helper->makeRowVisible(row, resizeColumnsSmartly);
}

void TTreeView::_Collapsed(const QModelIndex&)
{
}

void TTreeView::_Expanded(const QModelIndex& index)
{
    resizeColumnToContents(index.column());
}

void TTreeView::_DoubleClicked(const QModelIndex& index)
{
    // Column 0 already toggles in the base view; editable cells edit instead.
    if (!index.isValid() || index.column() == 0 || (index.flags() & Qt::ItemIsEditable))
        return;
    const QModelIndex first = index.siblingAtColumn(0);
    if (!model()->hasChildren(first))
        return;
    setExpanded(first, !isExpanded(first));
}

void TTreeView::_FindCommand() const
{
    if (QWidget* field = m_helper->filterField())
        field->setFocus(Qt::ShortcutFocusReason);
}

TTreeWidget::TTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    setUniformRowHeights(true);
    connect(this, &QTreeView::expanded, this, &TTreeWidget::_Expanded);
    connect(this, &QTreeView::collapsed, this, &TTreeWidget::_Collapsed);
}

TTreeWidget::~TTreeWidget() = default;

bool TTreeWidget::event(QEvent* event)
{
    if (ClaimNavigationKey(event))
        return true;
    return QTreeWidget::event(event);
}

void TTreeWidget::_Collapsed(const QModelIndex& index)
{
    resizeColumnToContents(index.column());
}

void TTreeWidget::_Expanded(const QModelIndex& index)
{
    resizeColumnToContents(index.column());
}

QTreeWidgetItem* FindTreeItemByData(const QTreeWidget* tree, const QVariant& value)
{
    if (!tree)
        return nullptr;
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        if (QTreeWidgetItem* found = FindInChildren(tree->topLevelItem(row), value))
            return found;
    }
    return nullptr;
}

QTreeWidgetItem* SetupTreeItem(QTreeWidgetItem* item, const QString& text, const QVariant& value,
                               Qt::ItemFlags flags)
{
    item->setText(0, text);
    item->setFlags(flags);
    if (value.isValid())
        item->setData(0, Qt::UserRole, value);
    return item;
}

QTreeWidgetItem* NewChildTreeItem(QTreeWidgetItem* parent, const QString& text, const QVariant& value,
                                  Qt::ItemFlags flags, QList<QTreeWidgetItem*>* items)
{
    auto* item = new QTreeWidgetItem(parent);
    if (items)
        items->append(item);
    return SetupTreeItem(item, text, value, flags);
}

QTreeWidgetItem* NewTopLevelTreeItem(QTreeWidget* tree, const QString& text, const QVariant& value,
                                     Qt::ItemFlags flags, QList<QTreeWidgetItem*>* items)
{
    auto* item = new QTreeWidgetItem(tree);
    if (items)
        items->append(item);
    return SetupTreeItem(item, text, value, flags);
}
