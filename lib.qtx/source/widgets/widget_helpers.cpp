#include "lib.qtx/source/widgets/widget_helpers.h"

#include "foundation/events/connection.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/object_properties.h"
#include "lib.qtx/source/widgets/line_edit.h"
#include "lib.qtx/source/widgets/widget_hooks.h"

#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBox>
#include <QtWidgets/QToolButton>

namespace {

struct TDeferredText
{
    QString text;
    QPointer<QObject> target;
};

QList<TDeferredText>& DeferredTexts()
{
    static QList<TDeferredText> texts;
    return texts;
}

// The flush joins the application's 100 Hz tick once an application runs;
// without one (tests, tools) the caller flushes.
void EnsureFlushOnTick()
{
    static TSubjectConnection connection;
    static QPointer<TGuiApplication> subscribed;
    TGuiApplication* application = TheGuiApplication();
    if (!application || application == subscribed.data())
        return;
    subscribed = application;
    connection = application->masterTimer().rateGroup(100).observeWith([] { FlushDeferredTexts(); });
}

} // namespace

void SetTextDeferred(QObject* object, const QString& text)
{
    if (!object)
        return;
    EnsureFlushOnTick();
    for (TDeferredText& record : DeferredTexts()) {
        if (record.target == object) {
            record.text = text;
            return;
        }
    }
    DeferredTexts().append({text, object});
}

void FlushDeferredTexts()
{
    // A label's text change may run code that defers another text.
    const QList<TDeferredText> texts = std::exchange(DeferredTexts(), {});
    for (const TDeferredText& record : texts) {
        if (auto* label = qobject_cast<QLabel*>(record.target.data())) {
            if (label->text() != record.text)
                label->setText(record.text);
        } else if (auto* button = qobject_cast<QToolButton*>(record.target.data())) {
            if (button->text() != record.text)
                button->setText(record.text);
        }
    }
}

int DeferredTextCount()
{
    return int(DeferredTexts().size());
}

void SetBackgroundText(QWidget* widget, const QString& text)
{
    if (!widget)
        return;
    widget->setAttribute(Qt::WA_StyledBackground, !text.isEmpty());
    widget->setProperty("_cm_BackgroundText", text.isEmpty() ? QVariant() : QVariant(text));
}

void SetBackgroundIcon(QWidget* widget, const QIcon& icon, int options, const QString& caption)
{
    if (!widget)
        return;
    if (icon.isNull()) {
        widget->setAttribute(Qt::WA_StyledBackground, false);
        widget->setProperty("BackgroundIcon", QVariant());
        widget->setProperty("BackgroundDisplayOptions", QVariant());
        widget->setProperty("_cm_BackgroundDisplayCaption", QVariant());
    } else {
        widget->setAttribute(Qt::WA_StyledBackground, true);
        widget->setProperty("BackgroundIcon", icon);
        widget->setProperty("_cm_BackgroundDisplayCaption", caption);
        if (options != 10)
            widget->setProperty("BackgroundDisplayOptions", options);
    }
    widget->update();
}

// ---- TScopedCompleterMode

TScopedCompleterMode::TScopedCompleterMode(QLineEdit* lineEdit)
    : m_lineEdit(lineEdit)
{
    QCompleter* completer = m_lineEdit ? m_lineEdit->completer() : nullptr;
    if (!completer)
        return;
    m_savedMode = completer->completionMode();
    if (m_savedMode != QCompleter::InlineCompletion)
        completer->setCompletionMode(QCompleter::InlineCompletion);
}

TScopedCompleterMode::~TScopedCompleterMode()
{
    if (m_savedMode == QCompleter::InlineCompletion || !m_lineEdit)
        return;
    if (QCompleter* completer = m_lineEdit->completer())
        completer->setCompletionMode(QCompleter::CompletionMode(m_savedMode));
}

// ---- focus and text inputs

bool CanTakeWheelFocus(const QWidget* widget)
{
    if (!widget)
        return false;
    const QWidget* end = widget;
    while (end->focusProxy())
        end = end->focusProxy();
    const auto wheel = [](const QWidget* w) { return (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus; };
    return wheel(widget) && (end == widget || wheel(end));
}

void FocusFirstFocusableAncestor(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isEnabled() && CanTakeWheelFocus(w)) {
            w->setFocus();
            return;
        }
        if (w->isWindow())
            return;
    }
}

bool IsEditableInputWidget(const QWidget* widget)
{
    if (!widget || !widget->isEnabled())
        return false;
    if (const auto* field = qobject_cast<const TLineEdit*>(widget))
        return !field->isReadOnly();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

bool IsTextInputActive(const QWidget* widget, bool alsoFocus)
{
    if (IsEditableInputWidget(widget))
        return true;
    const QWidget* focus = alsoFocus ? QApplication::focusWidget() : nullptr;
    return focus && focus != widget && IsEditableInputWidget(focus);
}

// ---- one-line helpers

void UpdateWidgetSafely(QWidget* widget)
{
    if (!widget)
        return;
    if (QThread::currentThread() == widget->thread())
        widget->update();
    else
        QMetaObject::invokeMethod(widget, "update", Qt::QueuedConnection);
}

void SetHugeFixedSize(QWidget* widget)
{
    if (widget)
        widget->setFixedSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

quintptr ActiveWindowId()
{
    const QWidget* active = QApplication::activeWindow();
    return active ? quintptr(active->effectiveWinId()) : 0;
}

Qt::WindowFlags ProgressDialogWindowFlags()
{
    return Qt::WindowFlags(0x2001007);
}

QWidget* ChildWidgetAtGlobalPos(QWidget* widget, const QPoint& globalPoint)
{
    if (!widget || widget->isHidden())
        return nullptr;
    if (QWidget* child = widget->childAt(widget->mapFromGlobal(globalPoint)))
        return child;
    return widget->window()->frameGeometry().contains(globalPoint) ? widget : nullptr;
}

QGridLayout* NewZeroMarginGridLayout(QWidget* widget)
{
    auto* layout = new QGridLayout(widget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

int WidgetShape(const QWidget* widget)
{
    if (!widget)
        return 2;
    return widget->width() < widget->height() ? 1 : 0;
}

bool IsSelfOrAncestor(const QWidget* widget, const QWidget* candidate)
{
    if (!widget || !candidate)
        return false;
    return candidate == widget || candidate->isAncestorOf(widget);
}

bool IsNotExplicitlyHidden(const QWidget* widget)
{
    return widget
           && !(widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->testAttribute(Qt::WA_WState_Hidden));
}

void ReplaceWidgetInLayout(QLayout* layout, QWidget* oldWidget, QWidget* newWidget)
{
    if (!layout || !oldWidget || !newWidget)
        return;
    QLayoutItem* item = layout->replaceWidget(oldWidget, newWidget, Qt::FindChildrenRecursively);
    if (!item)
        return;
    delete item;
    delete oldWidget;
}

void SetRetainSizeWhenHidden(QWidget* widget, bool retain)
{
    if (!widget)
        return;
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(retain);
    widget->setSizePolicy(policy);
}

void SetMinimumWidthFromHint(QWidget* widget, float factor)
{
    if (widget)
        widget->setMinimumWidth(int(float(widget->sizeHint().width()) * factor));
}

bool HasHintInAncestry(const QWidget* widget, const char* name)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (HasProperty(w, name))
            return true;
    }
    return false;
}

QWidget* FindAncestorWithMethod(QWidget* widget, const QWidget* stop, const char* signature)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->metaObject()->indexOfMethod(signature) >= 0)
            return w;
        if (w == stop || w->isWindow())
            break;
    }
    return nullptr;
}

QList<QRadioButton*> DirectChildRadioButtons(const QWidget* widget)
{
    QList<QRadioButton*> buttons;
    if (!widget)
        return buttons;
    for (QRadioButton* button : widget->findChildren<QRadioButton*>()) {
        if (button->parentWidget() == widget)
            buttons.append(button);
    }
    return buttons;
}

QLayout* ParentLayout(const QWidget* widget)
{
    const QWidget* parent = widget ? widget->parentWidget() : nullptr;
    return parent ? parent->layout() : nullptr;
}

void RemoveSpacer(QLayout* layout, QSpacerItem*& spacer, bool remove)
{
    if (!remove || !spacer || !layout)
        return;
    layout->removeItem(spacer);
    delete spacer;
    spacer = nullptr;
}

void SetStandardToolBoxBackground(QToolBox* toolBox)
{
    if (!toolBox)
        return;
    SetFlagProperty(toolBox, "_cm_StandardToolBoxBackground");
    const QBrush brush = QApplication::palette().brush(QPalette::Active, QPalette::Window);
    for (int i = 0; i < toolBox->count(); ++i) {
        QWidget* page = toolBox->widget(i);
        QPalette palette = page->palette();
        palette.setBrush(page->backgroundRole(), brush);
        page->setPalette(palette);
    }
}

void SetToolTipFromAction(QWidget* widget, const QString& text, const QAction* action)
{
    if (!widget)
        return;
    QString toolTip = text;
    if (action && !action->shortcut().isEmpty())
        toolTip += QStringLiteral("\n\n") + action->shortcut().toString(QKeySequence::NativeText);
    if (action && !action->whatsThis().isEmpty()) {
        widget->setWhatsThis(action->whatsThis());
        toolTip = RichToolTipWithWhatsThis(toolTip, action->whatsThis(), 2);
    }
    widget->setToolTip(toolTip);
}

bool IsModalWindowVisible()
{
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowModality() != Qt::NonModal)
            return true;
    }
    return false;
}
