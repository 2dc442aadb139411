#include "source/app/event_filter.h"

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/application/framework_log_categories.h"
#include "lib.qtx/source/application/input_state.h"
#include "source/app/app_services.h"
#include "source/app/protocol_uri.h"

#include <QtCore/QUrl>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>

#include <atomic>

namespace {

constexpr int kPopupMargin = 5;
int gLastPressedKey = 0;

QString KeyDescription(const QKeyEvent* event)
{
    return QKeySequence(event->keyCombination()).toString(QKeySequence::PortableText);
}

Qt::KeyboardModifiers ModifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

uint32_t RemoteModifierBits(Qt::KeyboardModifiers modifiers)
{
    uint32_t bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= 1;
    if (modifiers & Qt::AltModifier)
        bits |= 2;
    if (modifiers & Qt::ControlModifier)
        bits |= 4;
    if (modifiers & Qt::MetaModifier)
        bits |= 8;
    return bits;
}

bool InheritsAny(const QObject* object, std::initializer_list<const char*> classNames)
{
    for (const char* name : classNames) {
        if (object->inherits(name))
            return true;
    }
    return false;
}

bool FocusWindowIsModal(const QWidget* focus)
{
    return focus && focus->window()->isModal();
}

bool TakesText(const QWidget* widget)
{
    if (const auto& takes = AppServices().takesTextInput)
        return takes(const_cast<QWidget*>(widget));
    return WidgetTakesTextInput(widget);
}

void LogCaughtKey(const QObject* receiver)
{
    if (!receiver || !receiver->metaObject()) {
        qCInfo(LogShortcuts) << "Key caught by: ???";
        return;
    }
    qCInfo(LogShortcuts).noquote()
        << QStringLiteral("Key caught by: %1 (%2)").arg(QLatin1String(receiver->metaObject()->className()),
                                                        receiver->objectName());
}

// The view's editing state is protected; its member names it publicly.
struct TViewStateAccess : QAbstractItemView
{
    using QAbstractItemView::state;
    using QAbstractItemView::State;
};

bool IsEditing(const QAbstractItemView* view)
{
    const auto state = &TViewStateAccess::state;
    return (view->*state)() == TViewStateAccess::State::EditingState;
}

// An editable line edit of a list cell being edited: its view.
QAbstractItemView* EditedCellView(QWidget* focus)
{
    auto* edit = qobject_cast<QLineEdit*>(focus);
    if (!edit || edit->isReadOnly())
        return nullptr;
    QWidget* parent = edit->parentWidget();
    for (int level = 0; parent && level < 2; ++level, parent = parent->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(parent);
        if (view && IsEditing(view))
            return view;
    }
    return nullptr;
}

bool DialogTakes(bool returnKey)
{
    const auto& takes = AppServices().activeDialogTakesKey;
    return takes && takes(returnKey);
}

} // namespace

bool WidgetTakesTextInput(const QWidget* widget)
{
    if (!widget)
        return false;
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return box->isEditable();
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(widget))
        return !box->isReadOnly();
    return false;
}

TKorvaneEventFilter::TKorvaneEventFilter(THost host)
    : m_host(std::move(host))
{
}

int TKorvaneEventFilter::lastPressedKey()
{
    return gLastPressedKey;
}

void TKorvaneEventFilter::setTransientPopup(QWidget* popup)
{
    m_popup = popup;
    m_pressedInside = false;
    m_entered = false;
}

void TKorvaneEventFilter::dropTransientPopup()
{
    if (m_popupLocked || !m_popup)
        return;
    m_popup->deleteLater();
    m_popup = nullptr;
}

bool TKorvaneEventFilter::beforeDelivery(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        filterMouse(event);
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (receiver && receiver->isWidgetType())
            return filterKey(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(event));
        return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (m_host.trackFocusedToolWindow)
            m_host.trackFocusedToolWindow();
        dropTransientPopup();
        return false;
    case QEvent::ShortcutOverride:
        return filterShortcutOverride(static_cast<QKeyEvent*>(event));
    case QEvent::FileOpen: {
        const QUrl url = static_cast<QFileOpenEvent*>(event)->url();
        if (url.scheme() == QLatin1String(kProtocolScheme)) {
            // One argument, the parser's value of "protocol-uri": nothing in
            // the URL can become a switch or a file of its own.
            if (m_host.appendPendingArgument)
                m_host.appendPendingArgument(QStringLiteral("--") + QLatin1String(kProtocolUriOption) + u'='
                                             + url.toString(QUrl::FullyEncoded));
            if (m_host.isRunning && m_host.isRunning() && m_host.processPendingCommandLineSoon)
                m_host.processPendingCommandLineSoon();
        }
        return false;
    }
    default:
        return false;
    }
}

void TKorvaneEventFilter::afterDelivery(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && event->isAccepted())
        qCInfo(LogShortcuts).noquote() << "Retained:" << KeyDescription(static_cast<QKeyEvent*>(event));
}

void TKorvaneEventFilter::filterMouse(QEvent* event)
{
    if (!m_popup)
        return;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint position = mouse->globalPosition().toPoint();
    const QRect area(m_popup->mapToGlobal(QPoint(0, 0)), m_popup->size());
    if (event->type() == QEvent::MouseButtonPress) {
        if (area.contains(position))
            m_pressedInside = true;
        else
            dropTransientPopup();
        return;
    }
    if (area.contains(position)) {
        m_entered = true;
        return;
    }
    const QRect margin = area.adjusted(-kPopupMargin, -kPopupMargin, kPopupMargin, kPopupMargin);
    if (m_entered && !margin.contains(position) && mouse->buttons() != Qt::LeftButton)
        dropTransientPopup();
}

bool TKorvaneEventFilter::spaceIsForTransport(const QWidget* focus) const
{
    if (FocusWindowIsModal(focus))
        return false;
    if (focus
        && (qobject_cast<const QAbstractButton*>(focus) || qobject_cast<const QDateTimeEdit*>(focus)
            || qobject_cast<const QGroupBox*>(focus) || qobject_cast<const QMenu*>(focus)
            || qobject_cast<const QMenuBar*>(focus) || qobject_cast<const QAbstractItemView*>(focus)
            || qobject_cast<const QTabBar*>(focus)
            || InheritsAny(focus, {"QtColorPicker", "ANumericSpinBox", "TPresetBox"})))
        return true;
    QWidget* main = m_host.mainWorkspace ? m_host.mainWorkspace() : nullptr;
    return main && QApplication::activeWindow() == main && !TakesText(focus);
}

bool TKorvaneEventFilter::filterKey(QWidget* receiver, QKeyEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const int key = event->key();
    Qt::KeyboardModifiers modifiers = event->modifiers();
    if (press)
        modifiers |= ModifierOfKey(key); // the press of a modifier key does not carry it yet
    if (const auto& remote = AppServices().setRemoteKeyboardModifiers)
        remote(RemoteModifierBits(modifiers));
    dropTransientPopup();

    bool retained = false;
    if (press) {
        gLastPressedKey = key;
    } else {
        retained = key != gLastPressedKey;
        gLastPressedKey = 0;
    }
    if (press)
        qCInfo(LogShortcuts).noquote() << "Key pressed:" << KeyDescription(event);
    else if (retained)
        qCInfo(LogShortcuts).noquote() << "Key pressed and retained:" << KeyDescription(event);

    QWidget* focus = QApplication::focusWidget();
    QWidget* main = m_host.mainWorkspace ? m_host.mainWorkspace() : nullptr;
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);

    if (key == Qt::Key_Space && modifiers == Qt::NoModifier) {
        if (spaceIsForTransport(focus)) {
            event->accept();
            if (press) {
                qCInfo(LogShortcuts) << "Key calls global PLAY.";
                const auto& takes = AppServices().transportTakesSpace;
                if (!(takes && takes()) && main)
                    PostCall(main, "_ActGlobalPlay", ModifierCommandCode(held));
            }
            return true;
        }
    } else if (key == Qt::Key_0 && (modifiers & Qt::KeypadModifier)) {
        if (!TakesText(focus)) {
            event->accept();
            if (press) {
                qCInfo(LogShortcuts) << "Key calls global STOP.";
                if (main)
                    DelayedCall(main, "_ActGlobalPlayStop", 0);
            }
            return true;
        }
    } else if (key == Qt::Key_Enter) {
        const auto& inBackstage = AppServices().inBackstageView;
        const bool blocked = m_host.enterKeyBlock && m_host.enterKeyBlock() != 0;
        if (DialogTakes(false) || (inBackstage && inBackstage(focus)) || blocked)
            return false;
        if (QAbstractItemView* view = EditedCellView(focus)) {
            view->setFocus(); // commits the edit
            return true;
        }
        if (!(qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)
              || qobject_cast<QAbstractSpinBox*>(focus))) {
            event->accept();
            if (press || retained) {
                if (!(held & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier))) {
                    qCInfo(LogShortcuts) << "Key calls global START.";
                    if (main)
                        DelayedCall(main, "_ActGlobalPlayStart", 0);
                } else {
                    qCInfo(LogShortcuts) << "Key calls global PLAY.";
                    if (main)
                        PostCall(main, "_ActGlobalPlay", ModifierCommandCode(held));
                }
            }
            return true;
        }
    } else {
        return false;
    }
    if (press)
        LogCaughtKey(receiver);
    return false;
}

bool TKorvaneEventFilter::filterShortcutOverride(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: {
        const TAppServices& services = AppServices();
        if (services.mainWindowBusy && services.mainWindowBusy()) {
            event->accept();
            return true;
        }
        if (!QApplication::activePopupWidget() && !QApplication::activeModalWidget() && services.closeVisibleBackstage
            && services.closeVisibleBackstage()) {
            event->accept();
            return true;
        }
        return false;
    }
    case Qt::Key_Return:
        if (DialogTakes(true)) {
            event->accept();
            return true;
        }
        return false;
    case Qt::Key_Enter:
        if (DialogTakes(false)) {
            event->accept();
            return true;
        }
        return false;
    default:
        return false;
    }
}
