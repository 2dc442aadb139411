#pragma once

// TViewHelper: the companion of a table or tree view. It applies the view's
// column descriptors to the header, refits columns, opens cell editors
// (keeping the view's focus policy meanwhile), sees wheel events first and
// keeps the view's search field. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

#include <cstdint>
#include <functional>

class QAbstractItemView;
class QEvent;
class QHeaderView;
class QModelIndex;
class QWheelEvent;

// One column of a view; a table of them ends with a negative column.
struct TColumnDescriptor
{
    int32_t column;       // logical index; negative ends the table
    int32_t sortable;     // 1: the user may sort by it
    int32_t resizeMode;   // QHeaderView::ResizeMode: 0 interactive, 1 stretch, 2 fixed, 3 contents
    int32_t contentWidth; // 0: from the contents; else the width the header reports
    int32_t flag;         // 1: fitted with the contents when columns are refitted
};

// The descriptor of a column, or null.
const TColumnDescriptor* FindColumnDescriptor(const TColumnDescriptor* table, int column);
bool HasSortableColumn(const TColumnDescriptor* table);

class TViewHelper : public QObject
{
    Q_OBJECT

public:
    explicit TViewHelper(QAbstractItemView* view);
    ~TViewHelper() override;

    // The resize mode of every described section; the last section
    // stretches exactly when the last column's mode is stretch.
    void setColumns(const TColumnDescriptor* table);
    const TColumnDescriptor* columns() const { return m_columns; }

    // Opens the editor through the view's own edit; the focus policy is
    // kept until the editor goes (restoreFocusPolicy).
    bool openEditor(const std::function<bool()>& baseEdit);
    void restoreFocusPolicy();

    // True when the helper took the event; it never does yet.
    bool wheelEvent(QWheelEvent* event);

    void setSearchField(QLineEdit* field) { m_searchField = field; }
    QLineEdit* searchField() const { return m_searchField.data(); }

    // Fits the described columns from the column on (interactive columns
    // with flag 1, and those without descriptor) to their contents.
    void refitColumns(int fromColumn);

    // Scrolls the index to the centre unless it is fully shown already.
    void makeIndexVisible(const QModelIndex& index);
    // The row in the current column, optionally refitting the columns from
    // there on.
    void makeRowVisible(int row, bool resizeColumnsSmartly);

private:
    QHeaderView* horizontalHeader() const;

    QAbstractItemView* m_view;
    const TColumnDescriptor* m_columns = nullptr;
    QPointer<QLineEdit> m_searchField;
    int m_savedFocusPolicy = -1;
};
