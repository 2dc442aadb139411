#include "lib.qtx/source/widgets/editing_delegates.h"

#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/dialogs/base/dialog_base.h"
#include "lib.qtx/source/widgets/line_edit.h"
#include "lib.qtx/source/widgets/numeric_spin_box.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSpinBox>

#include <algorithm>

namespace {

ANumericLink* NumericLinkOf(const QModelIndex& index)
{
    if (!index.isValid() || !index.model())
        return nullptr;
    const QVariant link = index.data(k_roleNumericLink);
    return link.isValid() ? link.value<ANumericLink*>() : nullptr;
}

// The model that owns the data behind a proxy.
const QAbstractItemModel* DataModelOf(const QModelIndex& index)
{
    const QAbstractItemModel* model = index.model();
    if (const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(model))
        return proxy->sourceModel();
    return model;
}

// The left 20 pixels of a cell with an icon open the menu.
constexpr int k_iconAreaWidth = 20;

} // namespace

TNumericSpinBoxDelegate::TNumericSpinBoxDelegate(QAbstractItemView* view)
    : THtmlItemDelegate(view, false)
{
    qRegisterMetaType<ANumericSpinBox*>("ANumericSpinBox*");
}

TNumericSpinBoxDelegate::~TNumericSpinBoxDelegate() = default;

void TNumericSpinBoxDelegate::connectEditor(ANumericSpinBox* editor, const QModelIndex& index)
{
    connect(editor, &ANumericSpinBox::signalNewValue, this, &TNumericSpinBoxDelegate::signalNewValue);
    emit signalCreatedEditor(index, editor);
    m_link = NumericLinkOf(index);
    if (!m_link)
        return;
    if (!m_link->beginLiveEdit(editor, index, &m_startValue)) {
        m_link = nullptr;
        return;
    }
    if (const QAbstractItemModel* model = DataModelOf(index))
        connect(editor, SIGNAL(signalNewValue(double)), model, SLOT(_newValue(double)));
    connect(editor, &QObject::destroyed, this, &TNumericSpinBoxDelegate::_EditorDestroyed);
    connect(this, &QAbstractItemDelegate::closeEditor, this, &TNumericSpinBoxDelegate::_CloseEditor,
            Qt::UniqueConnection);
}

void TNumericSpinBoxDelegate::_EditorDestroyed(QObject*)
{
    if (m_link)
        m_link->endLiveEdit();
}

void TNumericSpinBoxDelegate::_CloseEditor(QWidget*, QAbstractItemDelegate::EndEditHint hint)
{
    // A revert undoes what the live edit sent.
    if (hint != QAbstractItemDelegate::RevertModelCache || !m_link || !m_link->target())
        return;
    QMetaObject::invokeMethod(m_link->target(), "_newValue", Qt::DirectConnection, Q_ARG(double, m_startValue));
}

void TNumericSpinBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* spinBox = qobject_cast<ANumericSpinBox*>(editor);
    if (!spinBox)
        return;
    const QVariant minimum = index.data(k_roleNumericMinimum);
    if (minimum.isValid()) {
        spinBox->setRange(minimum.toDouble(), index.data(k_roleNumericMaximum).toDouble());
        const QVariant fallback = index.data(k_roleNumericDefault);
        if (fallback.isValid())
            spinBox->setDefaultValue(fallback.toDouble());
        const TScopedSignalBlocker blocker(spinBox, true);
        spinBox->setValue(index.data(Qt::EditRole).toDouble());
    }
    spinBox->selectSection(spinBox->preferredSection());
}

void TNumericSpinBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* spinBox = qobject_cast<ANumericSpinBox*>(editor);
    if (!spinBox || !model)
        return;
    QMetaObject::invokeMethod(spinBox, "_InterpretText", Qt::DirectConnection);
    model->setData(index, spinBox->value(), Qt::EditRole);
}

void TNumericSpinBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                   const QModelIndex&) const
{
    auto* spinBox = qobject_cast<ANumericSpinBox*>(editor);
    if (!spinBox) {
        editor->setGeometry(option.rect);
        return;
    }
    // Larger than the cell, so that the box's frame and buttons fit.
    QStyleOptionSpinBox box;
    box.initFrom(spinBox);
    box.frame = spinBox->hasFrame();
    box.buttonSymbols = spinBox->buttonSymbols();
    box.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp
                      | QStyle::SC_SpinBoxDown;
    QStyle* style = spinBox->style();
    const QRect frame = style->subControlRect(QStyle::CC_SpinBox, &box, QStyle::SC_SpinBoxFrame, spinBox);
    const QRect field = style->subControlRect(QStyle::CC_SpinBox, &box, QStyle::SC_SpinBoxEditField, spinBox);
    const int extraWidth = frame.width() - field.width();
    const int extraHeight = frame.height() - field.height();
    const QSize text = spinBox->fontMetrics().size(Qt::TextSingleLine, spinBox->sizeHintText());
    const int margin = (extraHeight + 2) / 2;
    const QRect& cell = option.rect;
    editor->setGeometry(cell.left() - margin, cell.top() - margin,
                        std::max(text.width() + extraWidth, cell.width()) + margin,
                        std::max(text.height(), cell.height()) + 2 * margin);
}

bool TNumericSpinBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                          const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!model || !(model->flags(index) & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick)
        m_lastDoubleClicked = index;
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (m_menuMode) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) {
            emit signalMenuRequest(index);
            return true;
        }
        if (index.data(Qt::DecorationRole).isValid()) {
            const auto* itemView = qobject_cast<QAbstractItemView*>(view());
            const QRect cell = itemView ? itemView->visualRect(index) : option.rect;
            if (!(model->flags(index) & Qt::ItemIsEditable)
                || mouse->position().x() - cell.left() < k_iconAreaWidth) {
                emit signalMenuRequest(index);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---- Text editor.

TLineEditItemDelegate::TLineEditItemDelegate(QAbstractItemView* view, bool canVariable,
                                             std::shared_ptr<AVariablesRegistry> variables)
    : THtmlItemDelegate(view, false)
    , m_variables(std::move(variables))
    , m_canVariable(canVariable)
{
}

TLineEditItemDelegate::~TLineEditItemDelegate() = default;

TLineEdit* TLineEditItemDelegate::currentEditor() const
{
    return m_editor.data();
}

QString TLineEditItemDelegate::HistoryName(const QString& viewName, const QString& editorName)
{
    return viewName + QLatin1Char('/') + editorName;
}

QWidget* TLineEditItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                             const QModelIndex& index) const
{
    auto* editor = new TLineEdit(parent, QColor(), QColor(), false);
    m_editor = editor;
    editor->setPalette(QApplication::palette());
    auto* itemView = qobject_cast<QAbstractItemView*>(view());
    QString name;
    emit signalWantObjectName(itemView, index, name);
    editor->setObjectName(name);
    if (auto* dialog = parent ? dynamic_cast<TDialogBase*>(parent->window()) : nullptr) {
        const QString viewName = itemView ? itemView->objectName() : QString();
        editor->setHistory(dialog->historyFor(HistoryName(viewName, name)));
    }
    editor->setEraseButton(true);
    editor->setDropDownButton(true);
    editor->setCanVariable(m_canVariable);
    if (m_variables)
        connect(editor, &TLineEdit::signalWantLineEditMenuGerm, this, &TLineEditItemDelegate::_GrabContextData);
    return editor;
}

void TLineEditItemDelegate::_GrabContextData(TLineEdit* lineEdit, TLineEditMenuGerm*, AVariablesRegistryPtr* registry,
                                             QObject** ppActionTarget, FLineEditMenuParts*)
{
    if (!m_variables)
        return;
    if (registry)
        *registry = m_variables;
    if (ppActionTarget)
        *ppActionTarget = lineEdit;
}

void TLineEditItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<TLineEdit*>(editor);
    if (!lineEdit || !index.model())
        return;
    m_startText = index.data(Qt::EditRole).toString();
    lineEdit->setText(m_startText, 1, true);
}

void TLineEditItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<TLineEdit*>(editor);
    if (!lineEdit || !model)
        return;
    const QString text = lineEdit->text();
    if (text == m_startText)
        return;
    model->setData(index, text, Qt::EditRole);
    lineEdit->addCurrentTextToHistory();
    if (auto* dialog = dynamic_cast<TDialogBase*>(lineEdit->window())) {
        const auto* itemView = qobject_cast<QAbstractItemView*>(view());
        const QString name = HistoryName(itemView ? itemView->objectName() : QString(), lineEdit->objectName());
        // Oldest first, so that the newest ends up in front.
        const QList<QString> history = lineEdit->history();
        for (auto it = history.crbegin(); it != history.crend(); ++it)
            dialog->addToHistory(name, *it);
    }
}

// ---- Masked text.

TMaskEditItemDelegate::TMaskEditItemDelegate(QAbstractItemView* view, const QString& inputMask)
    : THtmlItemDelegate(view, false)
    , m_inputMask(inputMask)
    , m_view(view)
{
}

QWidget* TMaskEditItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (!editor)
        return nullptr;
    editor->setPalette(QApplication::palette());
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setInputMask(m_inputMask);
        line->setMinimumWidth(100);
    }
    return editor;
}

bool TMaskEditItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                        const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonDblClick && m_view
        && IsOpenEditorAction(index.data(k_roleDoubleClickAction)))
        m_view->edit(index);
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
