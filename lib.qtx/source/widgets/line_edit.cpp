#include "lib.qtx/source/widgets/line_edit.h"

#include "lib.qtx/source/widgets/line_edit_buttons.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/paths/path.h"
#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/input_events.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/dialogs/base/dialog_base.h"
#include "lib.qtx/source/dialogs/painting/style_image.h"
#include "lib.qtx/source/widgets/widget_helpers.h"
#include "lib.qtx/source/widgets/widget_hooks.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QCursor>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>
#include <QtWidgets/QStyleOptionSpinBox>

#include <cstdlib>

namespace {

constexpr const char* kFolderTagProperty = "_cm_FolderTag";
constexpr int kButtonSize = 16;
// A press released sooner than this is a quick click in read-only mode.
constexpr int64_t kQuickClickMs = 200;
// A handler that ran longer than this lost the button's release.
constexpr int64_t kPressHandlerMs = 100;

} // namespace

// ---- TLineEditButton

TLineEditButton::TLineEditButton(TLineEdit* lineEdit, int kind)
    : QToolButton(lineEdit)
    , m_lineEdit(lineEdit)
    , m_kind(kind)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    resize(kButtonSize, kButtonSize);
    setIconSize(QSize(kButtonSize, kButtonSize));
    setCursor(Qt::ArrowCursor);
    connect(this, &QToolButton::pressed, this, &TLineEditButton::_Pressed);
    connect(this, &QToolButton::clicked, this, &TLineEditButton::signalButtonClicked);
}

TLineEditButton::~TLineEditButton() = default;

QRect TLineEditButton::globalRect() const
{
    return LineEditButtonGlobalRect(this);
}

void TLineEditButton::_Pressed()
{
    if (!m_pressable)
        return;
    QElapsedTimer timer;
    timer.start();
    const QPointer<TLineEditButton> self(this);
    emit signalButtonPressed(globalRect());
    // A menu run by the handler took the release with it.
    if (self && timer.elapsed() > kPressHandlerMs && isDown())
        setDown(false);
}

// ---- TLineEdit: construction and the inner widget

TLineEdit::TLineEdit(QWidget* parent, const QColor& activeBase, const QColor& inactiveBase, bool readOnly)
    : QWidget(parent)
    , m_readOnly(readOnly)
{
    setBaseColors(activeBase, inactiveBase);
    DelayedCall(this, "_LateConnections", 0);
}

TLineEdit::TLineEdit(QWidget* parent)
    : TLineEdit(parent, QColor(), QColor(), false)
{
}

TLineEdit::~TLineEdit() = default;

void TLineEdit::createInnerWidget()
{
    if (m_innerWidget)
        return;
    if (m_readOnly) {
        m_label = new QLabel(this);
        m_label->setAttribute(Qt::WA_Hover);
        m_label->setContentsMargins(2, 2, 2, 2);
        m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_label->ensurePolished();
        m_innerWidget = m_label;
    } else {
        m_lineEdit = new QLineEdit(this);
        m_innerWidget = m_lineEdit;
    }
    setFocusPolicy(m_innerWidget->focusPolicy());
    setSizePolicy(m_innerWidget->sizePolicy());
    setFocusProxy(m_innerWidget);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_MacShowFocusRect);
    setBackgroundRole(m_innerWidget->backgroundRole());
    if (m_lineEdit) {
        m_lineEdit->setFrame(false);
        m_lineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    }
    // The frame and its background are this widget's.
    QPalette palette = m_innerWidget->palette();
    palette.setBrush(QPalette::Base, QBrush(Qt::transparent, Qt::SolidPattern));
    m_innerWidget->setPalette(palette);
    m_innerWidget->installEventFilter(this);
    if (m_lineEdit) {
        connect(m_lineEdit, &QLineEdit::textEdited, this, &TLineEdit::signalTextEdited);
        connect(m_lineEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
            emit signalTextChanged(text);
            updateEraseButton();
        });
    }
    if (m_innerWidgetHook)
        m_innerWidgetHook(m_innerWidget);
    layoutButtons();
}

bool TLineEdit::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        if (!m_created) {
            createInnerWidget();
            m_created = true;
        }
        break;
    case QEvent::ShortcutOverride:
        // As for key presses: what the editor leaves comes back here.
        if (m_lineEdit && !m_forwardingKey && event != m_keyFromEditor) {
            m_forwardingKey = true;
            const bool handled = QCoreApplication::sendEvent(m_lineEdit, event);
            m_forwardingKey = false;
            return handled;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

QPixmap TLineEdit::DropDownArrow()
{
    return RotatedDropDownArrow(QStringLiteral("TLineEdit::DropDownArrow"), 2);
}

// ---- text

QString TLineEdit::text() const
{
    if (m_lineEdit)
        return m_lineEdit->text();
    if (m_label)
        return m_label->text();
    return QString();
}

void TLineEdit::setText(const QString& text, int cursorPlacement, bool replace, bool dropFolderTagForFullPath)
{
    if (dropFolderTagForFullPath && !FolderTagInfo(this).isEmpty()) {
        // A full path here starts at the root folder.
        if (TPath(text).text().startsWith(u'\\'))
            clearFolderTag();
    }
    ensurePolished();
    if (text == this->text())
        return;
    const TScopedSignalBlocker blocker(m_innerWidget, signalsBlocked());
    if (m_label) {
        m_label->setText(text);
        return;
    }
    if (!m_lineEdit)
        return;
    const TScopedCompleterMode completer(m_lineEdit);
    if (replace) {
        m_lineEdit->setText(text);
    } else {
        m_lineEdit->selectAll();
        m_lineEdit->insert(text);
    }
    if (cursorPlacement == 1)
        m_lineEdit->setCursorPosition(0);
    else if (cursorPlacement == 2)
        m_lineEdit->setCursorPosition(int(m_lineEdit->text().size()));
    (void)m_lineEdit->hasAcceptableInput();
}

void TLineEdit::clear()
{
    ensurePolished();
    if (m_lineEdit)
        m_lineEdit->clear();
    else if (m_label)
        m_label->setText(QString());
}

void TLineEdit::_Erase()
{
    if (m_lineEdit)
        m_lineEdit->clear();
}

void TLineEdit::setFocus()
{
    if (m_lineEdit)
        m_lineEdit->setFocus();
}

void TLineEdit::selectAllText(bool giveFocus)
{
    if (!m_lineEdit)
        return;
    if (giveFocus)
        m_lineEdit->setFocus();
    m_lineEdit->selectAll();
}

void TLineEdit::insertAtCursor(const QString& text, int advance)
{
    if (!m_lineEdit)
        return;
    const int position = m_lineEdit->cursorPosition();
    {
        const TScopedCompleterMode completer(m_lineEdit);
        m_lineEdit->insert(text);
    }
    m_lineEdit->setCursorPosition(position + advance);
}

// ---- properties

bool TLineEdit::isReadOnly() const
{
    return m_readOnly || (m_lineEdit && m_lineEdit->isReadOnly());
}

void TLineEdit::setReadOnly(bool readOnly)
{
    ensurePolished();
    if (!m_lineEdit)
        return;
    m_lineEdit->setReadOnly(readOnly);
    setFocusPolicy(Qt::NoFocus);
    m_innerWidget->setFocusPolicy(Qt::NoFocus);
    m_innerWidget->setContextMenuPolicy(Qt::NoContextMenu);
    if (readOnly) {
        // The field's own focus policy then holds: none.
        QWidget::setFocusProxy(nullptr);
        m_innerWidget->setFocusProxy(this);
    } else {
        m_innerWidget->setFocusProxy(nullptr);
        QWidget::setFocusProxy(m_innerWidget);
    }
}

void TLineEdit::setPlaceholderText(const QString& text)
{
    ensurePolished();
    if (m_lineEdit)
        m_lineEdit->setPlaceholderText(text);
}

void TLineEdit::setMaxLength(int length)
{
    ensurePolished();
    if (m_lineEdit)
        m_lineEdit->setMaxLength(length);
}

void TLineEdit::setEditFocusPolicy(Qt::FocusPolicy policy)
{
    if (m_innerWidget)
        m_innerWidget->setFocusPolicy(policy);
    QWidget::setFocusPolicy(policy);
}

void TLineEdit::setToolTipText(const QString& text)
{
    if (m_innerWidget)
        m_innerWidget->setToolTip(text);
    setToolTip(text);
}

void TLineEdit::setWhatsThisText(const QString& text)
{
    if (m_innerWidget)
        m_innerWidget->setWhatsThis(text);
    setWhatsThis(text);
}

void TLineEdit::setBaseColors(const QColor& activeBase, const QColor& inactiveBase)
{
    QPalette palette = this->palette();
    const auto apply = [&palette](QPalette::ColorGroup group, const QColor& color, QColor& saved) {
        if (color.isValid()) {
            if (!saved.isValid())
                saved = palette.color(group, QPalette::Base);
            palette.setColor(group, QPalette::Base, color);
        } else if (saved.isValid()) {
            palette.setColor(group, QPalette::Base, saved);
        }
    };
    apply(QPalette::Active, activeBase, m_savedActiveBase);
    apply(QPalette::Inactive, inactiveBase, m_savedInactiveBase);
    setPalette(palette);
}

// ---- buttons

TLineEditButton* TLineEdit::findButton(const QList<TLineEditButton*>& buttons, int kind) const
{
    for (TLineEditButton* button : buttons) {
        if (button->kind() == kind)
            return button;
    }
    return nullptr;
}

TLineEditButton* TLineEdit::leftIconButton() const
{
    return findButton(m_leftButtons, TLineEditButton::LeftIcon);
}

TLineEditButton* TLineEdit::eraseButton() const
{
    return findButton(m_rightButtons, TLineEditButton::Erase);
}

TLineEditButton* TLineEdit::dropDownButton() const
{
    return findButton(m_rightButtons, TLineEditButton::DropDown);
}

TLineEditButton* TLineEdit::rightButton() const
{
    return findButton(m_rightButtons, TLineEditButton::RightButton);
}

void TLineEdit::setDropDownButton(bool on)
{
    ensurePolished();
    if (on == m_dropDownButton)
        return;
    m_dropDownButton = on;
    if (on) {
        auto* button = new TLineEditButton(this, TLineEditButton::DropDown);
        button->setIcon(QIcon(DropDownArrow()));
        m_rightButtons.insert(eraseButton() ? 1 : 0, button);
        button->show();
        connect(button, &TLineEditButton::signalButtonPressed, this, &TLineEdit::signalDropDownButtonPressed);
        connect(button, &TLineEditButton::signalButtonPressed, this, &TLineEdit::_ExecAssociatedMenu);
    } else if (TLineEditButton* button = dropDownButton()) {
        m_rightButtons.removeOne(button);
        delete button;
    }
    layoutButtons();
    update();
}

void TLineEdit::setEraseButton(bool on)
{
    ensurePolished();
    if (on == m_eraseButton)
        return;
    m_eraseButton = on;
    if (on) {
        auto* button = new TLineEditButton(this, TLineEditButton::Erase);
        button->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton, nullptr, this));
        m_rightButtons.insert(0, button);
        connect(button, &TLineEditButton::signalButtonPressed, this, &TLineEdit::_Erase);
        updateEraseButton();
    } else if (TLineEditButton* button = eraseButton()) {
        m_rightButtons.removeOne(button);
        delete button;
    }
    layoutButtons();
    update();
}

void TLineEdit::updateEraseButton()
{
    TLineEditButton* button = eraseButton();
    if (!button)
        return;
    const bool visible = m_lineEdit && !m_lineEdit->text().isEmpty();
    if (visible == !button->isHidden())
        return;
    button->setVisible(visible);
    if (visible)
        button->setDown(false);
    layoutButtons();
    update();
}

QIcon TLineEdit::rightButtonIcon() const
{
    const TLineEditButton* button = rightButton();
    return button ? button->icon() : QIcon();
}

TLineEditButton* TLineEdit::setRightButtonIcon(const QIcon& icon)
{
    ensurePolished();
    TLineEditButton* button = rightButton();
    if (icon.isNull()) {
        if (button) {
            m_rightButtons.removeOne(button);
            delete button;
        }
        layoutButtons();
        update();
        return nullptr;
    }
    if (!button) {
        button = new TLineEditButton(this, TLineEditButton::RightButton);
        m_rightButtons.append(button);
        button->show();
        connect(button, &TLineEditButton::signalButtonPressed, this, &TLineEdit::signalRightButtonPressed);
    }
    button->setIcon(icon);
    layoutButtons();
    update();
    return button;
}

QIcon TLineEdit::leftIcon() const
{
    const TLineEditButton* button = leftIconButton();
    return button ? button->icon() : QIcon();
}

void TLineEdit::setLeftIcon(const QIcon& icon)
{
    ensurePolished();
    TLineEditButton* button = leftIconButton();
    if (icon.isNull()) {
        if (button) {
            m_leftButtons.removeOne(button);
            delete button;
        }
    } else {
        if (!button) {
            button = new TLineEditButton(this, TLineEditButton::LeftIcon);
            m_leftButtons.insert(0, button);
            button->show();
            connect(button, &TLineEditButton::signalButtonPressed, this, &TLineEdit::signalLeftButtonPressed);
        }
        button->setIcon(icon);
    }
    layoutButtons();
    update();
}

void TLineEdit::setPlaceholderIcon(const QIcon& icon)
{
    setLeftIcon(icon);
    if (TLineEditButton* button = leftIconButton()) {
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setPlaceholder(true);
    }
}

void TLineEdit::setLeftIconTransparent()
{
    if (TLineEditButton* button = leftIconButton())
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TLineEdit::setRightButtonTransparent()
{
    if (TLineEditButton* button = rightButton())
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TLineEdit::releaseButtons()
{
    for (TLineEditButton* button : m_leftButtons)
        button->setDown(false);
    for (TLineEditButton* button : m_rightButtons)
        button->setDown(false);
}

TLineEditButton* TLineEdit::folderTag(bool create)
{
    TLineEditButton* tag = findButton(m_leftButtons, TLineEditButton::FolderTag);
    if (tag || !create)
        return tag;
    ensurePolished();
    tag = new TLineEditButton(this, TLineEditButton::FolderTag);
    tag->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tag->hide();
    m_leftButtons.append(tag);
    return tag;
}

QString TLineEdit::clearFolderTag()
{
    if (TLineEditButton* tag = folderTag(false)) {
        tag->hide();
        ClearProperty(tag, kFolderTagProperty);
        layoutButtons();
    }
    return QString();
}

QRect TLineEdit::buttonRect(const TLineEditButton* button, bool moved) const
{
    if (!button)
        return QRect();
    QRect rect = button->globalRect();
    if (moved)
        rect.moveLeft(QCursor::pos().x() + rect.width() / 2);
    return rect;
}

QRect TLineEdit::leftButtonRect(bool moved) const
{
    return buttonRect(leftIconButton(), moved);
}

QRect TLineEdit::rightButtonRect(bool moved) const
{
    return buttonRect(rightButton(), moved);
}

// ---- layout and painting

void TLineEdit::initFrameOption(QStyleOptionFrame& option) const
{
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (!m_lineEdit || m_lineEdit->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    bool hovered = underMouse() || (m_innerWidget && m_innerWidget->underMouse());
    if (const TLineEditButton* left = leftIconButton())
        hovered = hovered || left->underMouse();
    for (const TLineEditButton* button : m_rightButtons)
        hovered = hovered || button->underMouse();
    if (hovered)
        option.state |= QStyle::State_MouseOver;
    if (m_innerWidget && m_innerWidget->hasFocus())
        option.state |= QStyle::State_HasFocus;
}

void TLineEdit::layoutButtons()
{
    QStyleOptionFrame option;
    initFrameOption(option);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    int x0 = 2;
    TLineEditButton* left = leftIconButton();
    if (left && !left->isHidden()) {
        left->setGeometry(r.left(), r.top(), left->iconSize().width(), r.height());
        x0 = left->x() + left->width();
    }
    TLineEditButton* tag = folderTag(false);
    if (tag && !tag->isHidden()) {
        tag->setGeometry(r.left() + x0, r.top() + 3, tag->sizeHint().width(), r.height());
        x0 = tag->x() + tag->width() + 3;
    }

    QList<TLineEditButton*> shown;
    for (TLineEditButton* button : m_rightButtons) {
        if (!button->isHidden())
            shown.append(button);
    }
    int used = option.lineWidth;
    const int spacing = shown.size() >= 2 ? 2 : 0;
    const int margin = !shown.isEmpty() && shown.last()->kind() == TLineEditButton::DropDown ? 0 : 2;
    for (qsizetype i = shown.size() - 1; i >= 0; --i) {
        TLineEditButton* button = shown.at(i);
        used += button->iconSize().width();
        button->setGeometry(width() - margin - used, r.top(), button->iconSize().width(), r.height());
        used += spacing;
    }
    if (m_innerWidget)
        m_innerWidget->setGeometry(x0, r.top(), r.width() - used - x0, r.height());
}

QSize TLineEdit::sizeHint() const
{
    ensurePolished();
    QStyleOptionFrame option;
    option.initFrom(this);
    QSize size = style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(-1, -1), this);
    size = size.expandedTo(QSize(60, 20));
    if (const TLineEditButton* left = leftIconButton())
        size.rwidth() += left->width();
    for (const TLineEditButton* button : m_rightButtons) {
        if (!button->isHidden())
            size.rwidth() += button->width();
    }
    return size;
}

void TLineEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    initFrameOption(option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
}

void TLineEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

// ---- events

void TLineEdit::updatePlaceholderIcon(bool focusOut)
{
    TLineEditButton* left = leftIconButton();
    if (!left || !left->isPlaceholder())
        return;
    left->setVisible(focusOut && text().isEmpty());
    layoutButtons();
}

bool TLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_innerWidget)
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)
        m_keyFromEditor = event;
    if (type == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Tab:
            emit signalTabKey();
            break;
        case Qt::Key_Return:
            emit signalReturnKey();
            break;
        case Qt::Key_Enter:
            emit signalEnterKey();
            break;
        case Qt::Key_Down:
            emit signalArrowDown();
            break;
        default:
            break;
        }
    } else if (type == QEvent::ShortcutOverride && !qobject_cast<QDialog*>(window())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Down || (key == Qt::Key_Return && m_overrideReturn)) {
            event->accept();
            return true;
        }
    }
    if (m_leftButtons.isEmpty() && m_rightButtons.isEmpty())
        return QWidget::eventFilter(watched, event);
    if (!isEnabled())
        return QWidget::eventFilter(watched, event);

    if (!m_lineEdit) {
        switch (type) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_quickClick = false;
            m_dragStarted = false;
            m_pressTime = ElapsedMilliseconds();
            m_pressPosition = QCursor::pos();
            if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
                emit signalRightButtonPressed(rightButtonRect(true));
            event->accept();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && !m_dragStarted
                && ElapsedMilliseconds() - m_pressTime < kQuickClickMs) {
                m_quickClick = true;
                emit signalLeftButtonPressed(leftButtonRect(true));
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            emit signalDoubleClicked();
            event->accept();
            return true;
        case QEvent::MouseMove:
        case QEvent::Drop:
            event->accept();
            return true;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }

    switch (type) {
    case QEvent::KeyPress:
        if (filterKeyPress(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        updatePlaceholderIcon(type == QEvent::FocusOut);
        update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool TLineEdit::filterKeyPress(QKeyEvent*)
{
    return false;
}

void TLineEdit::keyPressEvent(QKeyEvent* event)
{
    // A key the editor left comes back here on its way up: it is not sent
    // to the editor a second time.
    if (m_lineEdit && !m_forwardingKey && event != m_keyFromEditor) {
        m_forwardingKey = true;
        QCoreApplication::sendEvent(m_lineEdit, event);
        m_forwardingKey = false;
        // The editor's delivery went on to the ancestors already.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TLineEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_acceptedDropFormat.isEmpty() || !event->mimeData() || !event->mimeData()->hasFormat(m_acceptedDropFormat))
        return;
    event->acceptProposedAction();
    if (const auto& record = WidgetUiHooks().recordDropAction)
        record(event);
}

void TLineEdit::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
}

void TLineEdit::dropEvent(QDropEvent* event)
{
    if (const auto& post = WidgetUiHooks().postDrop; post && post(event, this))
        return;
    emit signalDrop(event->mimeData());
    event->acceptProposedAction();
}

void TLineEdit::_postedDropEvent(TMimeDataPtr mimeData)
{
    emit signalDrop(mimeData.get());
}

// ---- slots

void TLineEdit::_LateConnections()
{
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto* dialog = dynamic_cast<TDialogBase*>(ancestor);
        if (dialog && dialog->dialog() && dialog->proxy()) {
            connect(this, &TLineEdit::signalWantLineEditMenuGerm, dialog->proxy(), &TDialogProxy::_GrabContextData,
                    Qt::UniqueConnection);
            return;
        }
        if (ancestor->isWindow())
            return;
    }
}

void TLineEdit::_LongLeftClick()
{
    if (m_quickClick || !(GetAsyncMouseButtons() & Qt::LeftButton) || !leftIconButton())
        return;
    const QPoint delta = QCursor::pos() - m_pressPosition;
    if (std::abs(delta.x()) + std::abs(delta.y()) > 1)
        return;
    emit signalLeftButtonPressed(leftButtonRect(true));
}

void TLineEdit::_DragStart()
{
    m_quickClick = true;
    m_dragStarted = true;
}

// ---- history

bool TLineEdit::keepsHistory() const
{
    if (HasProperty(this, kNoHistoryHint))
        return false;
    return !m_lineEdit || m_lineEdit->echoMode() == QLineEdit::Normal;
}

void TLineEdit::setHistory(const QList<QString>& history)
{
    m_history = keepsHistory() ? history.mid(0, kMaxHistory) : QList<QString>();
}

void TLineEdit::addCurrentTextToHistory()
{
    if (!m_lineEdit || !keepsHistory())
        return;
    const QString text = m_lineEdit->text().trimmed();
    if (text.isEmpty())
        return;
    m_history.removeAll(text);
    m_history.prepend(text);
    while (m_history.size() > kMaxHistory)
        m_history.removeLast();
}

void TLineEdit::writeHistory(TArchiveSerializer& writer, TArchiveKey key)
{
    addCurrentTextToHistory();
    // A field that keeps no history writes an empty list over what an
    // earlier form of the field may have left.
    ArchiveWriteStringList(keepsHistory() ? QStringList(m_history) : QStringList(), writer, key);
}

bool TLineEdit::readHistory(TArchiveDeserializer& reader, TArchiveKey key)
{
    QStringList read;
    if (!ArchiveReadStringList(read, reader, key))
        return false;
    setHistory(read);
    return true;
}

// ---- folder tags

TFolderTagInfo FolderTagInfo(const TLineEdit* lineEdit)
{
    TFolderTagInfo info;
    const TLineEditButton* tag = lineEdit ? const_cast<TLineEdit*>(lineEdit)->folderTag(false) : nullptr;
    if (!tag)
        return info;
    info.key = tag->property(kFolderTagProperty).toByteArray();
    if (info.key.isEmpty())
        return info;
    TFolderTagInfo registered = FolderTagRecord(info.key);
    if (!registered.isEmpty())
        return registered;
    info.name = tag->text();
    info.texts = QStringList{tag->text()};
    info.icon = tag->icon();
    return info;
}

void SetFolderTagText(TLineEditButton* tag, const QString& text, const QByteArray& key)
{
    if (!tag)
        return;
    tag->setText(text);
    tag->setProperty(kFolderTagProperty, key);
}

void SetTextBesideFolderTag(TLineEdit* lineEdit, const QString& text)
{
    if (lineEdit)
        lineEdit->setText(text, 1, true, false);
}
