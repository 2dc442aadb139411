#pragma once

// TTableView: the table of the panels and dialogs. It claims the editing
// and navigation keys from application shortcuts while it has the focus,
// moves an open cell editor on with Tab and the arrow keys, edits on Return
// (or hands Return to the nearest "_bp_userHasPressedReturn()"), lets a
// receiver veto selection changes, keeps items of role 265 selected when
// they are clicked again, widens columns by a factor, and brings rows into
// view. TViewHorizontalHeader sorts only by columns declared sortable and
// fits a column to its contents on a click with another button. Nothing of
// the column layout is stored here. Main thread only.

#include "lib.qtx/source/dialogs/item_views/view_helper.h"

#include <QtCore/QMap>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

#include <functional>

class TTableView : public QTableView
{
    Q_OBJECT

public:
    explicit TTableView(QWidget* parent = nullptr);
    ~TTableView() override;

    TViewHelper* viewHelper() const { return m_helper; }
    // Replaces the select-all of the base.
    void setSelectAllFunction(std::function<void()> function) { m_selectAll = std::move(function); }
    // A press that leaves nothing selected selects the last row.
    void setSelectLastRow(bool select) { m_selectLastRow = select; }
    // Column size hints are multiplied by it (rounded half away from zero).
    void setColumnWidthFactor(float factor) { m_columnWidthFactor = factor; }
    float columnWidthFactor() const { return m_columnWidthFactor; }

    void selectAll() override;
    int sizeHintForColumn(int column) const override;

signals:
    void signalSelectionCommand(QModelIndex index, bool& canSelect);
    void signalUserStartsDragging();

public slots:
    void _MakeIndexVisible(const QModelIndex& idx);
    void _MakeRowVisible(int row, bool resizeColumnsSmartly);
    void _FindCommand();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void updateGeometries() override;
    void editorDestroyed(QObject* editor) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    TViewHelper* m_helper;
    std::function<void()> m_selectAll;
    bool m_selectLastRow = false;
    float m_columnWidthFactor = 1.0f;
    bool m_editGuard = false;
};

class TViewHorizontalHeader : public QHeaderView
{
    Q_OBJECT

public:
    TViewHorizontalHeader(QWidget* parent, const TViewColumnInfo* columns);
    ~TViewHorizontalHeader() override;

    // Clears the width map; the sort indicator shows when a column sorts.
    void setColumns(const TViewColumnInfo* columns);
    const TViewColumnInfo* columns() const { return m_columns; }
    // Content widths another part fills; 0 entries are ignored.
    QMap<int, int>& contentWidths() { return m_widths; }
    void setEnabledHandling(bool enabled) { m_enabled = enabled; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QMap<int, int> m_widths;
    const TViewColumnInfo* m_columns = nullptr;
    bool m_enabled = true;
};

// Scrolls to the row in the current column (0 without a current index);
// nothing for a negative row.
void ScrollToRow(QAbstractItemView* view, int row);
// From the last row up, the first whose bottom lies at least 10 pixels
// above the global limit fixes the table's height (at most maximum).
void FitTableHeightAbove(QTableView* table, int globalYLimit, int maximumHeight, int column);
