#pragma once

// The item delegates of the program's views. A model says per cell, through
// the action roles below, what a click, a key or a double click means; the
// click delegate turns the input into a setData under that role (a "click
// report") and the model decides what to do with it. Main thread only.

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QStyledItemDelegate>

#include <cstdint>
#include <functional>

class QTextDocument;

enum : int {
    k_roleDoubleClickAction = Qt::UserRole,      // 0: open the editor; true: click report
    k_roleLeftClickAction = Qt::UserRole + 1,    // valid: click report
    k_roleRightClickAction = Qt::UserRole + 2,
    k_roleMiddleClickAction = Qt::UserRole + 3,
    k_roleReturnKeyAction = Qt::UserRole + 4,    // true: click report
    k_roleNumericMinimum = Qt::UserRole + 5,
    k_roleNumericMaximum = Qt::UserRole + 6,
    k_roleNumericDefault = Qt::UserRole + 7,
    k_roleNumericLink = Qt::UserRole + 8,
    k_roleEditKeyAction = Qt::UserRole + 10,
    k_roleListRowKind = Qt::UserRole + 100,      // 1 separator, 2 section header, 3 plain header
};

enum class EClickTrigger : uint32_t {
    k_clickReturnKey = 0x01,
    k_clickLeftPress = 0x02,
    k_clickRightPress = 0x04,
    k_clickMiddlePress = 0x08,
    k_clickDoubleClick = 0x10,
};
Q_DECLARE_FLAGS(FClickTriggers, EClickTrigger)
Q_DECLARE_OPERATORS_FOR_FLAGS(FClickTriggers)

// What a model reads back from a click report: the cell in global
// coordinates (invalid for an empty report) and the horizontal click
// fraction (-1.0 for an empty report).
QRect GetClickedCellRect(const QVariant& report);
double GetClickedCellFraction(const QVariant& report);
// The double-click action "open the editor": the integer 0, not false.
bool IsOpenEditorAction(const QVariant& action);

// With the HTML switch off it paints and measures like QStyledItemDelegate;
// on, the display text is rich text laid out by a cached QTextDocument.
class THtmlItemDelegate : public QStyledItemDelegate
{
public:
    THtmlItemDelegate(QWidget* view, bool html);
    ~THtmlItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setStyleSheet(const QString& styleSheet) { m_styleSheet = styleSheet; }
    QWidget* view() const { return m_view; }
    bool isHtml() const { return m_html; }
    // Documents cached now (at most 300, least recently used go first).
    int cachedDocumentCount() const { return m_documents.count(); }
    bool isDocumentCached(const QString& text) const { return m_documents.contains(text); }

protected:
    QTextDocument* documentFor(const QString& text) const;

private:
    mutable QCache<QString, QTextDocument> m_documents{300};
    QString m_styleSheet;
    QWidget* m_view;
    bool m_html;
};

class TClickItemDelegate : public THtmlItemDelegate
{
    Q_OBJECT

public:
    // Gets the toggled state, may change it; false refuses the toggle.
    using TCheckFilter = std::function<bool(int& newState)>;

    TClickItemDelegate(QWidget* view, FClickTriggers triggers, bool applyToSelection);
    ~TClickItemDelegate() override;

    void setCheckFilter(TCheckFilter filter) { m_checkFilter = std::move(filter); }
    FClickTriggers triggers() const { return m_triggers; }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void signalEditRequest(const QModelIndex& index);

private:
    bool toggleCheck(QAbstractItemModel* model, const QModelIndex& index);
    void makeCurrentUnlessSelected(const QModelIndex& index) const;
    QVariantList clickReport(const QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    TCheckFilter m_checkFilter;
    int m_clickWidth = 30;
    bool m_applyToSelection;
    FClickTriggers m_triggers;
};

// Return or a left press toggles the check; the style's indicator is drawn
// unless custom pixmaps are set.
class TCheckBoxItemDelegate : public TClickItemDelegate
{
public:
    TCheckBoxItemDelegate(QWidget* view, bool applyToSelection);

    void setPixmaps(const QPixmap& checked, const QPixmap& checkedDisabled, const QPixmap& unchecked,
                    const QPixmap& uncheckedDisabled);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPixmap m_checked;
    QPixmap m_checkedDisabled;
    QPixmap m_unchecked;
    QPixmap m_uncheckedDisabled;
};

// Draws the cell's decoration (or its own pixmap) centred; reacts to double
// clicks.
class TIconItemDelegate : public TClickItemDelegate
{
public:
    TIconItemDelegate(QWidget* view, bool applyToSelection);

    void setPixmap(const QPixmap& pixmap) { m_pixmap = pixmap; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPixmap m_pixmap;
};

// A 5-pixel colour strip at the right edge of rows that have a colour.
class TColorHintItemDelegate : public QStyledItemDelegate
{
public:
    explicit TColorHintItemDelegate(QObject* parent);

    QHash<int, QColor>& rowColors() { return m_rowColors; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A refresh of the model must not reset the caret of an editor that
    // already shows the cell's text.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

private:
    QHash<int, QColor> m_rowColors;
};

// Separator, section header and plain section header rows of lists and
// combo box popups.
class TListItemDelegate : public QStyledItemDelegate
{
public:
    explicit TListItemDelegate(QWidget* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QWidget* m_view;
};

// The display value, 0.0 to 1.0, as a bar; nothing at 0 or below.
class TProgressBarDelegate : public QStyledItemDelegate
{
public:
    explicit TProgressBarDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The bar's progress value (0 to 10000) for a fraction; 0 means not drawn.
    static int progressOf(double fraction);
};
