#include "lib.qtx/source/dialogs/item_views/view_helper.h"

#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/dialogs/item_views/filter_proxy_model.h"
#include "lib.qtx/source/dialogs/item_views/item_delegates.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>

namespace {

// Slow clicks stay blocked this long after a double click.
constexpr int64_t k_viewHelperDoubleClickBlockMs = 500;

bool ViewHelperHasSignal(const QObject* object, const char* signature)
{
    return object && object->metaObject()->indexOfSignal(signature) >= 0;
}

bool ViewHelperHasSlot(const QObject* object, const char* signature)
{
    return object && object->metaObject()->indexOfSlot(signature) >= 0;
}

// Connects (or disconnects) by name, only where both ends exist: the models
// and views of owners offer these optionally.
void ViewHelperLink(bool connect, const QObject* sender, const char* signal, const QObject* receiver,
                    const char* slot)
{
    // SIGNAL() and SLOT() prefix the signatures with a code digit.
    if (!ViewHelperHasSignal(sender, signal + 1) || !ViewHelperHasSlot(receiver, slot + 1))
        return;
    if (connect)
        QObject::connect(sender, signal, receiver, slot, Qt::UniqueConnection);
    else
        QObject::disconnect(sender, signal, receiver, slot);
}

// The selection model the view made itself in setModel goes when it is
// replaced by one of ours.
void DropMadeSelectionModel(QAbstractItemView* view, QItemSelectionModel* made, QItemSelectionModel* kept)
{
    if (made && made != kept && made->parent() == view)
        made->deleteLater();
}

} // namespace

const TViewColumnInfo* FindColumnInfo(const TViewColumnInfo* table, int column)
{
    for (const TViewColumnInfo* entry = table; entry && entry->column >= 0; ++entry) {
        if (entry->column == column)
            return entry;
    }
    return nullptr;
}

bool HasSortableColumn(const TViewColumnInfo* table)
{
    for (const TViewColumnInfo* entry = table; entry && entry->column >= 0; ++entry) {
        if (entry->sortable == 1)
            return true;
    }
    return false;
}

TViewHelper::TViewHelper(QAbstractItemView* view)
    : QObject(view)
    , m_view(view)
{
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QAbstractItemView::doubleClicked, this, &TViewHelper::_DoubleClicked);
}

TViewHelper::~TViewHelper() = default;

QHeaderView* TViewHelper::header() const
{
    if (auto* table = qobject_cast<QTableView*>(m_view))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(m_view))
        return tree->header();
    return nullptr;
}

int TViewHelper::searchColumn() const
{
    if (!m_columns)
        return -1;
    int fallback = -1;
    const QHeaderView* sectionHeader = header();
    const int sortSection = sectionHeader ? sectionHeader->sortIndicatorSection() : -1;
    int position = 0;
    for (const TViewColumnInfo* entry = m_columns; entry->column >= 0; ++entry, ++position) {
        if (!(entry->flags & TViewColumnInfo::Searchable))
            continue;
        if (position == sortSection)
            return entry->column;
        if (fallback < 0)
            fallback = entry->column;
    }
    return fallback;
}

// ---- Models and columns.

QItemSelectionModel* TViewHelper::setModel(QAbstractItemModel* model, QItemSelectionModel* selectionModel,
                                           const TViewColumnInfo* columns, QSortFilterProxyModel* proxy)
{
    m_view->setCurrentIndex(QModelIndex());
    if (model)
        m_columns = columns;
    QItemSelectionModel* previousSelection = m_view->selectionModel();
    QAbstractItemModel* shown = m_view->model();
    if (auto* shownProxy = qobject_cast<QSortFilterProxyModel*>(shown))
        shown = shownProxy->sourceModel();
    if (model == shown && selectionModel == previousSelection)
        return previousSelection;

    m_resizeAllPending = true;
    const QString savedPattern = m_pattern;
    const bool savedKeptFilter = m_keptFilter;
    if (!savedPattern.isEmpty() || savedKeptFilter)
        clearFilter();

    if (QAbstractItemModel* old = m_view->model()) {
        if (m_resizeOnDataChange)
            disconnect(old, &QAbstractItemModel::dataChanged, this, &TViewHelper::_ResizeColumnSmartly);
        ViewHelperLink(false, old, SIGNAL(signalWishRowVisible(int,bool)), m_view, SLOT(_MakeRowVisible(int,bool)));
        if (!qobject_cast<QSortFilterProxyModel*>(old))
            ViewHelperLink(false, old, SIGNAL(signalSorted(int)), this, SLOT(_ResizeOneColumnSmartly(int)));
    }

    QItemSelectionModel* made = nullptr;
    m_view->setModel(model);
    made = m_view->selectionModel();
    if (selectionModel) {
        m_view->setSelectionModel(selectionModel);
        DropMadeSelectionModel(m_view, made, selectionModel);
    }
    m_sourceSelection = m_view->selectionModel();

    if (model) {
        if (!m_columnsInitialised && model->columnCount() > 0) {
            applyColumnInfos();
            m_columnsInitialised = true;
        }
        if (m_resizeOnDataChange)
            connect(model, &QAbstractItemModel::dataChanged, this, &TViewHelper::_ResizeColumnSmartly,
                    Qt::UniqueConnection);
        if (qobject_cast<QTableView*>(m_view)) {
            ViewHelperLink(true, model, SIGNAL(signalSorted(int)), this, SLOT(_ResizeOneColumnSmartly(int)));
            ViewHelperLink(true, model, SIGNAL(signalWishRowVisible(int,bool)), m_view,
                           SLOT(_MakeRowVisible(int,bool)));
        }
        const int column = searchColumn();
        if (column >= 0) {
            if (QHeaderView* sectionHeader = header())
                connect(sectionHeader, &QHeaderView::sortIndicatorChanged, this, &TViewHelper::_SortIndicatorChanged,
                        Qt::UniqueConnection);
            if (!m_proxy) {
                if (proxy) {
                    m_proxy = proxy;
                } else {
                    m_proxy = new TFilterProxyModel(this);
                    m_proxy->setFilterKeyColumn(column);
                }
            }
            setSourceModelOfProxy(model);
            buildFilterWhatsThis();
        }
    } else if (m_proxy) {
        setSourceModelOfProxy(nullptr);
    }

    if (m_proxy && !savedPattern.isEmpty())
        applyPattern(savedPattern);
    if (m_proxy && savedKeptFilter) {
        beginKeptFilter();
        m_proxy->invalidate();
        endKeptFilter(true);
    }
    if (model)
        QMetaObject::invokeMethod(this, "_ResizeColumnsToContents", Qt::QueuedConnection);
    return previousSelection;
}

void TViewHelper::setSourceModelOfProxy(QAbstractItemModel* model)
{
    m_proxy->setSourceModel(model);
    if (!m_proxySelection)
        m_proxySelection = new QItemSelectionModel(m_proxy, m_proxy);
}

void TViewHelper::setColumnInfos(const TViewColumnInfo* columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    applyColumnInfos();
}

void TViewHelper::applyColumnInfos()
{
    QHeaderView* sectionHeader = header();
    if (!sectionHeader || !m_view->model() || m_view->model()->columnCount() == 0 || !m_columns)
        return;
    sectionHeader->setSectionResizeMode(QHeaderView::Interactive);
    const TViewColumnInfo* last = nullptr;
    for (const TViewColumnInfo* entry = m_columns; entry->column >= 0; ++entry) {
        if (entry->column < sectionHeader->count())
            sectionHeader->setSectionResizeMode(entry->column, QHeaderView::ResizeMode(entry->resizeMode));
        last = entry;
    }
    sectionHeader->setStretchLastSection(last && last->resizeMode == QHeaderView::Stretch);
}

// ---- Filtering.

void TViewHelper::setFilterField(QWidget* field)
{
    if (m_filterField)
        m_filterField->disconnect(this);
    m_filterField = field;
    if (!field)
        return;
    if (field->metaObject()->indexOfProperty("EraseButton") >= 0)
        field->setProperty("EraseButton", true);
    ViewHelperLink(true, field, SIGNAL(signalTextChanged(QString)), this, SLOT(_Searched(QString)));
    ViewHelperLink(true, field, SIGNAL(signalArrowDown()), this, SLOT(_SwitchFocusToView()));
    ViewHelperLink(true, field, SIGNAL(signalTabKey()), this, SLOT(_SwitchFocusToView()));
    if (m_proxy)
        buildFilterWhatsThis();
}

void TViewHelper::connectForwarding(bool connectIt)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_forwarding))
        disconnect(connection);
    m_forwarding.clear();
    m_forwardingConnected = false;
    if (!connectIt || !m_proxySelection || !m_sourceSelection)
        return;
    // Listeners of the source selection model keep hearing of changes, in
    // proxy indexes. The selection forward comes last: it pauses alone.
    QItemSelectionModel* target = m_sourceSelection.data();
    m_forwarding << connect(m_proxySelection, &QItemSelectionModel::currentChanged, target,
                            &QItemSelectionModel::currentChanged);
    m_forwarding << connect(m_proxySelection, &QItemSelectionModel::currentColumnChanged, target,
                            &QItemSelectionModel::currentColumnChanged);
    m_forwarding << connect(m_proxySelection, &QItemSelectionModel::currentRowChanged, target,
                            &QItemSelectionModel::currentRowChanged);
    m_forwarding << connect(m_proxySelection, &QItemSelectionModel::selectionChanged, target,
                            &QItemSelectionModel::selectionChanged);
    m_forwardingConnected = true;
}

void TViewHelper::pauseSelectionForwarding(bool pause)
{
    if (!m_forwardingConnected || m_forwarding.isEmpty() || !m_sourceSelection)
        return;
    disconnect(m_forwarding.last());
    if (!pause)
        m_forwarding.last() = connect(m_proxySelection, &QItemSelectionModel::selectionChanged, m_sourceSelection.data(),
                                      &QItemSelectionModel::selectionChanged);
}

void TViewHelper::switchToProxy()
{
    if (!m_proxy)
        return;
    if (m_sourceSelection)
        m_sourceSelection->reset();
    m_view->setModel(m_proxy);
    QItemSelectionModel* made = m_view->selectionModel();
    m_view->setSelectionModel(m_proxySelection);
    DropMadeSelectionModel(m_view, made, m_proxySelection);
    connectForwarding(true);
    m_proxySelection->reset();
    if (auto* tree = qobject_cast<QTreeView*>(m_view))
        tree->expandAll();
}

void TViewHelper::clearFilter()
{
    if (m_sourceSelection) {
        connectForwarding(false);
        m_view->setModel(m_sourceSelection->model());
        QItemSelectionModel* made = m_view->selectionModel();
        m_view->setSelectionModel(m_sourceSelection);
        DropMadeSelectionModel(m_view, made, m_sourceSelection);
        m_sourceSelection->reset();
    }
    m_pattern.clear();
    if (auto* filterProxy = dynamic_cast<TFilterProxyModel*>(m_proxy))
        filterProxy->setFilterText(QString());
    if (m_proxy)
        m_proxy->setFilterWildcard(QString());
    m_keptFilter = false;
    emit signalSelectionModelNeedsRefresh();
}

void TViewHelper::applyPattern(const QString& pattern)
{
    if (!isFiltering())
        switchToProxy();
    pauseSelectionForwarding(true);
    // Setting the key column filters again even when it is unchanged.
    if (const int column = searchColumn(); m_proxy->filterKeyColumn() != column)
        m_proxy->setFilterKeyColumn(column);
    if (auto* filterProxy = dynamic_cast<TFilterProxyModel*>(m_proxy))
        filterProxy->setFilterText(pattern);
    m_pattern = pattern;
    m_proxy->setFilterWildcard(pattern);
    pauseSelectionForwarding(false);
    emit signalSelectionModelNeedsRefresh();
    if (auto* tree = qobject_cast<QTreeView*>(m_view))
        tree->expandAll();
}

void TViewHelper::_Searched(QString searched)
{
    if (!m_proxy)
        return;
    if (!searched.isEmpty()) {
        applyPattern(QLatin1Char('*') + searched + QLatin1Char('*'));
        return;
    }
    if (m_pattern.isEmpty())
        return;
    if (auto* filterProxy = dynamic_cast<TFilterProxyModel*>(m_proxy))
        filterProxy->setFilterText(QString());
    if (m_keptFilter)
        m_proxy->setFilterWildcard(QString()); // re-filters by the owner's criteria alone
    else
        clearFilter();
    m_pattern.clear();
}

void TViewHelper::_SortIndicatorChanged()
{
    if (!m_proxy || m_pattern.isEmpty() || m_proxy->filterKeyColumn() == searchColumn())
        return;
    applyPattern(m_pattern);
}

void TViewHelper::beginKeptFilter()
{
    if (!m_proxy)
        return;
    if (!isFiltering())
        switchToProxy();
    m_keptFilter = true;
    pauseSelectionForwarding(true);
}

void TViewHelper::endKeptFilter(bool keep)
{
    if (!m_proxy)
        return;
    pauseSelectionForwarding(false);
    emit signalSelectionModelNeedsRefresh();
    if (keep) {
        if (auto* tree = qobject_cast<QTreeView*>(m_view))
            tree->expandAll();
        return;
    }
    m_keptFilter = false;
    if (!m_pattern.isEmpty())
        applyPattern(m_pattern);
    else
        clearFilter();
}

QModelIndex TViewHelper::viewIndexFromSource(const QModelIndex& index) const
{
    if (!m_proxy || !isFiltering() || !index.isValid())
        return index;
    return m_proxy->mapFromSource(index);
}

QModelIndex TViewHelper::sourceIndexFromView(const QModelIndex& index) const
{
    if (!m_proxy || !isFiltering() || !index.isValid())
        return index;
    return m_proxy->mapToSource(index);
}

int TViewHelper::sourceRowToView(int row) const
{
    if (!m_proxy || !isFiltering() || row < 0 || !m_proxy->sourceModel())
        return row;
    return m_proxy->mapFromSource(m_proxy->sourceModel()->index(row, 0)).row();
}

int TViewHelper::viewRowToSource(int row) const
{
    if (!m_proxy || !isFiltering() || row < 0)
        return row;
    return m_proxy->mapToSource(m_proxy->index(row, 0)).row();
}

void TViewHelper::_SwitchFocusToView()
{
    QItemSelectionModel* selection = m_view->selectionModel();
    QAbstractItemModel* model = m_view->model();
    const int column = searchColumn();
    if (selection && model && !selection->currentIndex().isValid() && model->rowCount() > 0 && column >= 0)
        selection->setCurrentIndex(model->index(0, column),
                                   QItemSelectionModel::Current | QItemSelectionModel::Select);
    m_view->setFocus();
}

void TViewHelper::buildFilterWhatsThis()
{
    QWidget* field = m_filterField.data();
    if (!field || !field->whatsThis().isEmpty() || !m_columns)
        return;
    const QAbstractItemModel* source = m_proxy && m_proxy->sourceModel() ? m_proxy->sourceModel() : m_view->model();
    QStringList titles;
    for (const TViewColumnInfo* entry = m_columns; entry->column >= 0; ++entry) {
        if (entry->flags & TViewColumnInfo::Searchable)
            titles << (source ? source->headerData(entry->column, Qt::Horizontal, Qt::DisplayRole).toString()
                              : QString());
    }
    if (titles.isEmpty())
        return;
    QString text = tr("<b>Filter</b><p>Click and type to perform a text search. Only items whose name contains the "
                      "entered text are shown in the list.");
    if (titles.size() == 1) {
        text += QLatin1Char(' ') + tr("The search is performed in the column: \"%1\".").arg(titles.first());
    } else {
        QStringList quoted;
        for (const QString& title : std::as_const(titles))
            quoted << QLatin1Char('"') + title + QLatin1Char('"');
        text += QStringLiteral("<br>") + tr("The following columns can be searched: %1.").arg(quoted.join(QStringLiteral(", ")));
        text += QLatin1Char(' ')
              + tr("The search is performed in the first column, unless the sort indicator is set to another column.");
    }
    text += tr("<p>$TIP$You can use wildcard characters * and ?<p>$TIP$Press the \"Down\" key or the \"Tab\" key to "
               "switch the focus to the list.<p>$TIP$If the focus is in the list, press \"$CtrlKey$ + F\" to switch to "
               "the filter field.");
    field->setWhatsThis(text);
}

// ---- Column widths.

void TViewHelper::_ResizeOneColumnSmartly(int iCol)
{
    QHeaderView* sectionHeader = header();
    if (!sectionHeader || iCol < 0 || iCol >= sectionHeader->count())
        return;
    if (!m_resizeAllPending) {
        const QHeaderView::ResizeMode mode = sectionHeader->sectionResizeMode(iCol);
        if (mode != QHeaderView::Interactive && mode != QHeaderView::ResizeToContents)
            return;
        if (sectionHeader->sectionSize(iCol) >= m_view->sizeHintForColumn(iCol))
            return;
    }
    if (auto* table = qobject_cast<QTableView*>(m_view))
        table->resizeColumnToContents(iCol);
    else if (auto* tree = qobject_cast<QTreeView*>(m_view))
        tree->resizeColumnToContents(iCol);
}

void TViewHelper::_ResizeColumnSmartly(QModelIndex topLeft, QModelIndex bottomRight)
{
    for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
        _ResizeOneColumnSmartly(column);
}

void TViewHelper::_ResizeColumnsToContents()
{
    QAbstractItemModel* model = m_view->model();
    if (!model)
        return;
    const int columns = model->columnCount();
    for (int column = 0; column < columns; ++column)
        _ResizeOneColumnSmartly(column);
    m_resizeAllPending = false;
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
        _ResizeOneColumnSmartly(column);
}

// ---- Editing, clicks and the wheel.

bool TViewHelper::edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event,
                       const std::function<bool()>& baseEdit)
{
    if (trigger == QAbstractItemView::EditKeyPressed && index.data(k_roleEditKeyAction).toBool()) {
        const int key = event && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
                            ? static_cast<QKeyEvent*>(event)->key()
                            : 0;
        QAbstractItemModel* model = m_view->model();
        return model && model->setData(index, key, k_roleEditKeyAction);
    }
    if (trigger == QAbstractItemView::AnyKeyPressed)
        return false;

    const int policy = int(m_view->focusPolicy());
    if (!baseEdit()) {
        if (trigger == QAbstractItemView::SelectedClicked && ElapsedMilliseconds() >= m_slowClicksBlockedUntil
            && m_slowClickTimer == 0 && index.isValid()) {
            m_slowClickTimer = startTimer(QApplication::doubleClickInterval());
            m_slowClickRow = index.row();
            m_slowClickColumn = index.column();
            m_slowClickId = index.internalId();
            m_slowClickModel = index.model();
            m_slowClickCursor = QCursor::pos();
        }
        return false;
    }
    if (!m_editorOpen) {
        m_savedFocusPolicy = policy;
        m_editorOpen = true;
    }
    m_view->setFocusPolicy(Qt::StrongFocus);
    QWidget* focus = m_view->focusWidget();
    while (focus && focus->focusProxy())
        focus = focus->focusProxy();
    if (auto* lineEdit = qobject_cast<QLineEdit*>(focus)) {
        if (index.data(Qt::EditRole).toString().isEmpty()) {
            lineEdit->deselect();
            lineEdit->setCursorPosition(0);
        }
        lineEdit->setPalette(QApplication::palette());
    }
    return true;
}

void TViewHelper::restoreFocusPolicy()
{
    if (!m_editorOpen)
        return;
    m_view->setFocusPolicy(Qt::FocusPolicy(m_savedFocusPolicy));
    m_savedFocusPolicy = Qt::WheelFocus;
    m_editorOpen = false;
}

bool TViewHelper::forwardWheel(QWheelEvent* event)
{
    if (m_savedFocusPolicy == Qt::WheelFocus)
        return false;
    QWidget* focus = m_view->focusWidget();
    if (!focus || !focus->inherits("ASpinBox"))
        return false;
    QApplication::sendEvent(focus, event);
    return true;
}

void TViewHelper::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_slowClickTimer) {
        QObject::timerEvent(event);
        return;
    }
    killTimer(m_slowClickTimer);
    m_slowClickTimer = 0;
    QAbstractItemModel* model = m_view->model();
    if (model && QCursor::pos() == m_slowClickCursor)
        emit signalSelectedClick(model->index(m_slowClickRow, m_slowClickColumn));
}

void TViewHelper::_DoubleClicked(QModelIndex)
{
    if (m_slowClickTimer) {
        killTimer(m_slowClickTimer);
        m_slowClickTimer = 0;
    }
    m_slowClicksBlockedUntil = ElapsedMilliseconds() + k_viewHelperDoubleClickBlockMs;
}

bool TViewHelper::eventFilter(QObject* watched, QEvent* event)
{
    if (m_swallowRightPresses && watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    return QObject::eventFilter(watched, event);
}
