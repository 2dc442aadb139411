#include "lib.qtx/source/dialogs/item_views/item_delegates.h"

#include "lib.qtx/source/dialogs/painting/painter_scopes.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <cmath>

namespace {

QStyle* StyleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// Check and icon cells draw only for view-item options.
bool IsViewItemOption(const QStyleOptionViewItem& option)
{
    return option.type == QStyleOption::SO_ViewItem && option.version >= 1;
}

QRect CentredIndicatorRect(const QRect& cell, int indicatorWidth)
{
    return QRect(cell.left() + (cell.width() - indicatorWidth) / 2, cell.top(), indicatorWidth, cell.height());
}

} // namespace

QRect GetClickedCellRect(const QVariant& report)
{
    const QVariantList list = report.toList();
    return list.isEmpty() ? QRect() : list.at(0).toRect();
}

bool IsOpenEditorAction(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() == 0;
    default:
        return false;
    }
}

double GetClickedCellFraction(const QVariant& report)
{
    const QVariantList list = report.toList();
    return list.size() < 2 ? -1.0 : list.at(1).toDouble();
}

THtmlItemDelegate::THtmlItemDelegate(QWidget* view, bool html)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_html(html)
{
}

THtmlItemDelegate::~THtmlItemDelegate() = default;

QTextDocument* THtmlItemDelegate::documentFor(const QString& text) const
{
    if (QTextDocument* cached = m_documents.object(text))
        return cached;
    auto* document = new QTextDocument;
    document->setUndoRedoEnabled(false);
    if (!m_styleSheet.isEmpty())
        document->setDefaultStyleSheet(m_styleSheet);
    document->setTextWidth(3000.0);
    document->setHtml(text);
    m_documents.insert(text, document, 1);
    return document;
}

void THtmlItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!m_html) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.showDecorationSelected = true;
    const TScopedPainterState state(painter);

    // Background, selection, focus and icon by the style; the text is ours.
    const QString text = item.text;
    item.text.clear();
    QStyle* style = StyleOf(item);
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, m_view);
    item.text = text;

    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = -1;
    context.palette = item.palette;
    if (item.state & QStyle::State_Selected)
        context.palette.setColor(QPalette::Text, item.palette.color(QPalette::Active, QPalette::HighlightedText));
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, m_view);
    painter->translate(textRect.topLeft());
    const QRect clip(QPoint(0, 0), textRect.size());
    painter->setClipRect(clip, Qt::ReplaceClip);
    context.clip = clip;
    documentFor(text)->documentLayout()->draw(painter, context);
    painter->translate(-textRect.topLeft());
}

QSize THtmlItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!m_html)
        return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.showDecorationSelected = true;
    const QTextDocument* document = documentFor(item.text);
    item.text.clear();
    const QSize frame = StyleOf(item)->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(-1, -1), m_view);
    return QSize(frame.width() + int(document->idealWidth()),
                 std::max(frame.height(), int(document->size().height())));
}

TClickItemDelegate::TClickItemDelegate(QWidget* view, FClickTriggers triggers, bool applyToSelection)
    : THtmlItemDelegate(view, false)
    , m_applyToSelection(applyToSelection)
    , m_triggers(triggers)
{
}

TClickItemDelegate::~TClickItemDelegate() = default;

void TClickItemDelegate::makeCurrentUnlessSelected(const QModelIndex& index) const
{
    auto* itemView = qobject_cast<QAbstractItemView*>(view());
    if (!itemView)
        return;
    const QItemSelectionModel* selection = itemView->selectionModel();
    if (!selection || !selection->isSelected(index))
        itemView->setCurrentIndex(index);
}

QVariantList TClickItemDelegate::clickReport(const QEvent* event, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    auto* itemView = qobject_cast<QAbstractItemView*>(view());
    const QRect local = itemView ? itemView->visualRect(index) : option.rect;
    // Mouse events reach the delegate in viewport coordinates; a key has
    // only the cursor.
    QPoint cursor;
    if (event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        cursor = static_cast<const QMouseEvent*>(event)->position().toPoint();
    else
        cursor = itemView ? itemView->viewport()->mapFromGlobal(QCursor::pos()) : QCursor::pos();
    QRect cell = local;
    if (itemView)
        cell.moveTopLeft(itemView->viewport()->mapToGlobal(local.topLeft()));
    const double fraction = std::clamp(double(cursor.x() - local.left()) / double(m_clickWidth), 0.0, 1.0);
    return QVariantList{QVariant(cell), QVariant(fraction)};
}

bool TClickItemDelegate::toggleCheck(QAbstractItemModel* model, const QModelIndex& index)
{
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    const QVariant current = index.data(Qt::CheckStateRole);
    if (!current.isValid())
        return false;
    int state = current.toInt();
    if (flags & Qt::ItemIsAutoTristate)
        state = (state + 1) % 3;
    else
        state = state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    if (m_checkFilter && !m_checkFilter(state))
        return false;
    if (!model->setData(index, state, Qt::CheckStateRole))
        return false;

    auto* itemView = qobject_cast<QAbstractItemView*>(view());
    if (m_applyToSelection && itemView && itemView->selectionModel()) {
        const QModelIndexList selected = itemView->selectionModel()->selectedIndexes();
        if (selected.contains(index)) {
            for (const QModelIndex& other : selected) {
                if (other == index || other.column() != index.column())
                    continue;
                const Qt::ItemFlags otherFlags = model->flags(other);
                if ((otherFlags & Qt::ItemIsUserCheckable) && (otherFlags & Qt::ItemIsEnabled))
                    model->setData(other, state, Qt::CheckStateRole);
            }
        }
    }
    return true;
}

bool TClickItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (!model || !index.model() || !(model->flags(index) & Qt::ItemIsEnabled)
        || !(option.state & QStyle::State_Enabled))
        return false;

    const auto report = [&](int role) {
        return model->setData(index, clickReport(event, option, index), role);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton && m_triggers.testFlag(EClickTrigger::k_clickLeftPress)) {
            if (toggleCheck(model, index)) {
                makeCurrentUnlessSelected(index);
                return true;
            }
            if (index.data(k_roleLeftClickAction).isValid()) {
                makeCurrentUnlessSelected(index);
                emit signalEditRequest(index);
                return report(k_roleLeftClickAction);
            }
        } else if (button == Qt::RightButton && m_triggers.testFlag(EClickTrigger::k_clickRightPress)) {
            if (index.data(k_roleRightClickAction).isValid()) {
                emit signalEditRequest(index);
                return report(k_roleRightClickAction);
            }
        } else if (button == Qt::MiddleButton && m_triggers.testFlag(EClickTrigger::k_clickMiddlePress)) {
            if (index.data(k_roleMiddleClickAction).isValid()) {
                emit signalEditRequest(index);
                return report(k_roleMiddleClickAction);
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_triggers & (EClickTrigger::k_clickLeftPress | EClickTrigger::k_clickRightPress
                          | EClickTrigger::k_clickMiddlePress))
            return true;
        break;
    case QEvent::MouseButtonDblClick:
        if (m_triggers.testFlag(EClickTrigger::k_clickDoubleClick)) {
            const QVariant action = index.data(k_roleDoubleClickAction);
            if (IsOpenEditorAction(action)) {
                if (auto* itemView = qobject_cast<QAbstractItemView*>(view()))
                    itemView->edit(index);
            } else if (action.isValid() && action.toBool()) {
                return report(k_roleDoubleClickAction);
            }
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_triggers.testFlag(EClickTrigger::k_clickReturnKey)) {
            if (toggleCheck(model, index)) {
                makeCurrentUnlessSelected(index);
                return true;
            }
            const QVariant action = index.data(k_roleReturnKeyAction);
            if (action.isValid() && action.toBool())
                return report(k_roleReturnKeyAction);
        }
        break;
    }
    default:
        break;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

TCheckBoxItemDelegate::TCheckBoxItemDelegate(QWidget* view, bool applyToSelection)
    : TClickItemDelegate(view, EClickTrigger::k_clickReturnKey | EClickTrigger::k_clickLeftPress, applyToSelection)
{
}

void TCheckBoxItemDelegate::setPixmaps(const QPixmap& checked, const QPixmap& checkedDisabled,
                                       const QPixmap& unchecked, const QPixmap& uncheckedDisabled)
{
    m_checked = checked;
    m_checkedDisabled = checkedDisabled;
    m_unchecked = unchecked;
    m_uncheckedDisabled = uncheckedDisabled;
}

void TCheckBoxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    if (!IsViewItemOption(option))
        return;
    const QVariant check = index.data(Qt::CheckStateRole);
    if (!check.isValid()) {
        THtmlItemDelegate::paint(painter, option, index);
        return;
    }
    QStyle* style = view() ? view()->style() : QApplication::style();
    QStyleOptionViewItem item = option;
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view());

    const int state = check.toInt();
    const int indicatorWidth = style->pixelMetric(QStyle::PM_IndicatorWidth);
    if (m_checked.isNull() && m_unchecked.isNull()) {
        item.state &= ~(QStyle::State_Off | QStyle::State_NoChange | QStyle::State_On | QStyle::State_HasFocus);
        item.state |= state == 0 ? QStyle::State_Off : state == 1 ? QStyle::State_NoChange : QStyle::State_On;
        item.rect = CentredIndicatorRect(option.rect, indicatorWidth);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &item, painter, nullptr);
        return;
    }
    const bool enabled = item.state & QStyle::State_Enabled;
    QPixmap pixmap;
    if (state != 0)
        pixmap = !enabled && !m_checkedDisabled.isNull() ? m_checkedDisabled : m_checked;
    else
        pixmap = !enabled && !m_uncheckedDisabled.isNull() ? m_uncheckedDisabled : m_unchecked;
    if (pixmap.isNull())
        return;
    item.state &= ~QStyle::State_HasFocus;
    style->drawItemPixmap(painter, CentredIndicatorRect(option.rect, indicatorWidth),
                          Qt::AlignHCenter | Qt::AlignVCenter, pixmap);
}

TIconItemDelegate::TIconItemDelegate(QWidget* view, bool applyToSelection)
    : TClickItemDelegate(view, EClickTrigger::k_clickDoubleClick, applyToSelection)
{
}

void TIconItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!IsViewItemOption(option))
        return;
    QPixmap pixmap = m_pixmap;
    if (pixmap.isNull()) {
        const QVariant decoration = index.data(Qt::DecorationRole);
        if (decoration.typeId() == QMetaType::QPixmap)
            pixmap = decoration.value<QPixmap>();
        else if (decoration.typeId() == QMetaType::QIcon)
            pixmap = decoration.value<QIcon>().pixmap(option.decorationSize);
        else if (decoration.canConvert<QPixmap>())
            pixmap = decoration.value<QPixmap>();
    }
    if (pixmap.isNull()) {
        THtmlItemDelegate::paint(painter, option, index);
        return;
    }
    QStyle* style = view() ? view()->style() : QApplication::style();
    QStyleOptionViewItem item = option;
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view());
    const double ratio = pixmap.devicePixelRatio();
    const int width = int(std::lround(pixmap.width() / ratio));
    const int height = int(std::lround(pixmap.height() / ratio));
    if (width == 0 && height == 0)
        return;
    const QRect cell = option.rect;
    painter->drawPixmap(QRect(cell.left() + (cell.width() - width) / 2, cell.top() + (cell.height() - height) / 2,
                              width, height),
                        pixmap);
}

QSize TIconItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = THtmlItemDelegate::sizeHint(option, index);
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.isValid() && decoration.canConvert<QPixmap>())
        size.setWidth(decoration.value<QPixmap>().width());
    return size;
}

TColorHintItemDelegate::TColorHintItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void TColorHintItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const auto found = m_rowColors.constFind(index.row());
    if (found == m_rowColors.constEnd())
        return;
    const QRect& cell = option.rect;
    painter->fillRect(QRect(QPoint(cell.right() - 4, cell.top()), QPoint(cell.right(), cell.bottom())), *found);
}

void TColorHintItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->text() == index.data(Qt::EditRole).toString())
            return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

TListItemDelegate::TListItemDelegate(QWidget* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

void TListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int kind = index.data(k_roleListRowKind).toInt();
    if (kind < 1 || kind > 3) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The colour scheme lives above this library; the palette's roles stand
    // for its "Text Separator", "Separator" and "Text" colours.
    const QColor sectionBackground = item.palette.color(QPalette::AlternateBase);
    const QColor separator = sectionBackground.lightnessF() > 0.5 ? item.palette.color(QPalette::Mid).darker(120)
                                                                  : item.palette.color(QPalette::Mid).lighter(110);
    const TScopedPainterState state(painter);
    if (kind == 1) {
        const int middle = item.rect.center().y();
        painter->setPen(separator);
        painter->drawLine(item.rect.left(), middle, item.rect.right(), middle);
        return;
    }
    item.state |= QStyle::State_Enabled;
    item.state &= ~QStyle::State_MouseOver;
    if (kind == 2)
        item.backgroundBrush = sectionBackground;
    QStyle* style = m_view ? m_view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, m_view);
    if (kind == 2 && index.row() > 0) {
        painter->setPen(separator);
        painter->drawLine(item.rect.topLeft(), item.rect.topRight());
    }
}

QSize TListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.data(k_roleListRowKind).toInt() == 1)
        size.setHeight(10);
    return size;
}

TProgressBarDelegate::TProgressBarDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

int TProgressBarDelegate::progressOf(double fraction)
{
    return fraction > 0.0 ? int(std::lround(10000.0 * fraction)) : 0;
}

void TProgressBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const double fraction = index.data(Qt::DisplayRole).toDouble();
    if (!(fraction > 0.0))
        return;
    QStyleOptionProgressBar bar;
    bar.rect = option.rect;
    bar.palette = option.palette;
    bar.direction = option.direction;
    bar.fontMetrics = option.fontMetrics;
    bar.state = option.state | QStyle::State_Horizontal;
    bar.minimum = 0;
    bar.maximum = 10000;
    bar.progress = progressOf(fraction);
    QApplication::style()->drawControl(QStyle::CE_ProgressBarContents, &bar, painter, nullptr);
}
