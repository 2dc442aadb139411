#include "lib.qtx/source/dialogs/base/dialog.h"

#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/settings/scoped_state_tags.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace {

bool IsEditableCurrentCell(QWidget* focus)
{
    auto* view = qobject_cast<QAbstractItemView*>(focus);
    if (!view)
        return false;
    const QModelIndex current = view->currentIndex();
    return current.isValid() && current.flags().testFlag(Qt::ItemIsEditable);
}

} // namespace

Qt::WindowFlags AdjustedDialogFlags(Qt::WindowFlags flags)
{
    if (IsStateTagActive<AcceptanceTesting::kAcceptanceTestRunning_tag>()) {
        flags &= ~Qt::WindowStaysOnTopHint;
        flags |= Qt::WindowDoesNotAcceptFocus;
    }
    if (DialogLayerState().stayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

TDialog::TDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, AdjustedDialogFlags(flags))
    , TDialogBase(this)
{
}

TDialog::~TDialog() = default;

int TDialog::exec()
{
    return TDialogBase::exec();
}

void TDialog::done(int result)
{
    TDialogBase::done(result);
}

void TDialog::_ActivateWindow()
{
    raise();
    activateWindow();
}

bool TDialog::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_Space:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
            event->accept();
            return true;
        case Qt::Key_Return:
            if (key->modifiers() == Qt::ControlModifier && windowModality() == Qt::NonModal && !applyIsDefault()) {
                _Apply();
                event->accept();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void TDialog::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool returnKey = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && modifiers == Qt::NoModifier;
    const bool keypadEnter = event->key() == Qt::Key_Enter && modifiers == Qt::KeypadModifier;
    if (!returnKey && !keypadEnter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // The key belongs to the cell editor, not to a default button.
    if (IsEditableCurrentCell(QApplication::focusWidget())) {
        event->accept();
        return;
    }
    if (qobject_cast<QAbstractButton*>(focusWidget())) {
        QDialog::keyPressEvent(event);
        return;
    }
    QDialog::keyPressEvent(event);
    if (windowModality() == Qt::NonModal && !applyIsDefault())
        focusNextChild();
}

void TDialog::showEvent(QShowEvent* event)
{
    _showEvent(event);
}

void TDialog::hideEvent(QHideEvent* event)
{
    _hideEvent(event);
}

void TDialog::closeEvent(QCloseEvent* event)
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
    }
    baseCloseEvent(event);
}

void TDialog::timerEvent(QTimerEvent* event)
{
    _timerEvent(event);
}

void TDialog::paintEvent(QPaintEvent* event)
{
    basePaintEvent(event);
}

void TDialog::changeEvent(QEvent* event)
{
    baseChangeEvent(event);
}

void TDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
}

void TDialog::contextMenuEvent(QContextMenuEvent* event)
{
    (void)event;
}
