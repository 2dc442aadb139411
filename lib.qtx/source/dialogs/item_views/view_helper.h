#pragma once

// TViewHelper: the companion of every table and tree view. It applies the
// view's column table to the header, grows columns with their contents,
// narrows the rows to those matching a type-to-filter field through a
// TFilterProxyModel (the view then shows the proxy, and the helper maps rows
// and indexes for the owners), decides which inputs open an editor, reports
// a slow second click on a selected cell and hands wheel events to a spin-box
// editor. Main thread only.

#include <QtCore/QAbstractItemModel>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QAbstractItemView>

#include <cstdint>
#include <functional>

class QEvent;
class QHeaderView;
class QItemSelectionModel;
class QSortFilterProxyModel;
class QWheelEvent;

// One column of a view; a static table of them, in column order, ends with
// a negative column.
struct TViewColumnInfo
{
    enum EFlag : uint8_t {
        Searchable = 0x01, // the filter field searches the column
    };

    int32_t column;     // model column; negative ends the table
    int32_t sortable;   // 1: the header section sorts on click
    int32_t resizeMode; // QHeaderView::ResizeMode: 0 interactive, 1 stretch, 2 fixed, 3 contents
    int32_t widthHint;  // not 0: the header's size-hint width of the section
    uint8_t flags;
    uint8_t reserved[3];
};
static_assert(sizeof(TViewColumnInfo) == 20);

// The entry of a column, or null.
const TViewColumnInfo* FindColumnInfo(const TViewColumnInfo* table, int column);
bool HasSortableColumn(const TViewColumnInfo* table);

class TViewHelper : public QObject
{
    Q_OBJECT

public:
    explicit TViewHelper(QAbstractItemView* view);
    ~TViewHelper() override;

    // Shows the model (or the proxy over it while a filter is in force) and
    // keeps the filter state across the change; answers the selection model
    // the view had before. The proxy, when given, is used instead of a new
    // TFilterProxyModel the first time one is needed.
    QItemSelectionModel* setModel(QAbstractItemModel* model, QItemSelectionModel* selectionModel,
                                  const TViewColumnInfo* columns, QSortFilterProxyModel* proxy = nullptr);
    void setColumnInfos(const TViewColumnInfo* columns);
    const TViewColumnInfo* columnInfos() const { return m_columns; }

    // The field is a TLineEdit of the widget layer (SetViewFilterField wires
    // it there): its "signalTextChanged(QString)" filters, its
    // "signalArrowDown()" and "signalTabKey()" move the focus to the view.
    void setFilterField(QWidget* field);
    QWidget* filterField() const { return m_filterField.data(); }

    // Bracket a change of an owner-driven filter; only once a proxy exists.
    void beginKeptFilter();
    void endKeptFilter(bool keep);

    // Identity unless a filter is in force; invalid indexes and negative
    // rows pass unchanged.
    QModelIndex viewIndexFromSource(const QModelIndex& index) const;
    QModelIndex sourceIndexFromView(const QModelIndex& index) const;
    int sourceRowToView(int row) const;
    int viewRowToSource(int row) const;

    // -1 without a column table; the searchable column under the sort
    // indicator, else the first searchable one.
    int searchColumn() const;
    bool isFiltering() const { return m_keptFilter || !m_pattern.isEmpty(); }
    const QString& pattern() const { return m_pattern; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }

    // Hooks of the views: their edit override passes the base edit as
    // baseEdit; their wheel event asks forwardWheel first (true: taken).
    bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event,
              const std::function<bool()>& baseEdit);
    bool forwardWheel(QWheelEvent* event);
    // The view's focus policy from before the editor opened.
    void restoreFocusPolicy();

    void setSwallowRightPresses(bool swallow) { m_swallowRightPresses = swallow; }
    void setResizeOnDataChange(bool resize) { m_resizeOnDataChange = resize; }

    // Scrolls the index to the centre unless it is wholly shown already.
    void makeIndexVisible(const QModelIndex& index);
    // The row in the current index's column; optionally grows that column.
    void makeRowVisible(int row, bool resizeColumnsSmartly);

signals:
    void signalSelectionModelNeedsRefresh();
    void signalSelectedClick(QModelIndex index);

public slots:
    void _SortIndicatorChanged();
    void _Searched(QString searched);
    void _ResizeColumnSmartly(QModelIndex topLeft, QModelIndex bottomRight);
    void _ResizeOneColumnSmartly(int iCol);
    void _SwitchFocusToView();
    void _ResizeColumnsToContents();
    virtual void _DoubleClicked(QModelIndex index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QHeaderView* header() const;
    void applyColumnInfos();
    void switchToProxy();
    void clearFilter();
    void applyPattern(const QString& pattern);
    void connectForwarding(bool connect);
    void pauseSelectionForwarding(bool pause);
    void buildFilterWhatsThis();
    void setSourceModelOfProxy(QAbstractItemModel* model);

    QSortFilterProxyModel* m_proxy = nullptr;
    const TViewColumnInfo* m_columns = nullptr;
    QPointer<QItemSelectionModel> m_sourceSelection;
    QPointer<QWidget> m_filterField;
    QItemSelectionModel* m_proxySelection = nullptr;
    QAbstractItemView* m_view;
    QString m_pattern;
    bool m_columnsInitialised = false;
    bool m_keptFilter = false;
    bool m_resizeAllPending = true;
    bool m_swallowRightPresses = false;
    bool m_resizeOnDataChange = false;
    bool m_forwardingConnected = false;
    int m_slowClickTimer = 0;
    int64_t m_slowClicksBlockedUntil = 0;
    QPoint m_slowClickCursor;
    int m_savedFocusPolicy = Qt::WheelFocus;
    int32_t m_slowClickRow = -1;
    int32_t m_slowClickColumn = -1;
    quintptr m_slowClickId = 0;
    const QAbstractItemModel* m_slowClickModel = nullptr;
    QList<QMetaObject::Connection> m_forwarding;
    bool m_editorOpen = false;
};
