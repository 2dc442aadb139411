#include "lib.qtx/source/dialogs/event_monitors.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QWidget>

namespace {

QPointer<QObject>& ShortcutReceiver()
{
    static QPointer<QObject> receiver;
    return receiver;
}

void PostItemViewCommand(int command)
{
    QObject* receiver = ShortcutReceiver() ? ShortcutReceiver().data() : QCoreApplication::instance();
    QMetaObject::invokeMethod(receiver, "_ItemViewShortcut", Qt::QueuedConnection, Q_ARG(int, command));
}

// state() is protected; a member pointer formed through a derived class may
// be called on any view.
struct TViewStateAccess : QAbstractItemView
{
    static bool isEditing(const QAbstractItemView* view)
    {
        const auto state = &TViewStateAccess::state;
        return (view->*state)() == QAbstractItemView::EditingState;
    }
};

bool Claim(QEvent* event)
{
    event->accept();
    return true;
}

} // namespace

void SetItemViewShortcutReceiver(QObject* receiver)
{
    ShortcutReceiver() = receiver;
}

TFocusMonitor::TFocusMonitor(QObject* watched, TCallback callback)
    : QObject(watched)
    , m_callback(std::move(callback))
{
    watched->installEventFilter(this);
}

bool TFocusMonitor::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && m_callback)
        m_callback(0);
    else if (event->type() == QEvent::FocusOut && m_callback)
        m_callback(1);
    return false;
}

TMimicResizer::TMimicResizer(QWidget* watched, QWidget* companion)
    : QObject(watched)
    , m_companion(companion)
{
    watched->installEventFilter(this);
}

bool TMimicResizer::eventFilter(QObject* watched, QEvent* event)
{
    if (m_companion) {
        if (event->type() == QEvent::Resize) {
            m_companion->resize(static_cast<QResizeEvent*>(event)->size());
            if (const auto* widget = qobject_cast<QWidget*>(watched))
                m_companion->move(widget->pos());
        } else if (event->type() == QEvent::Move) {
            m_companion->move(static_cast<QMoveEvent*>(event)->pos());
        }
    }
    return QObject::eventFilter(watched, event);
}

TWidgetDropSpotMonitor::TWidgetDropSpotMonitor(QWidget* watched, TCanDrop canDrop, TDrop drop)
    : QObject(watched)
    , m_canDrop(std::move(canDrop))
    , m_drop(std::move(drop))
{
    watched->installEventFilter(this);
}

bool TWidgetDropSpotMonitor::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (m_canDrop && m_canDrop(drag->mimeData())) {
            drag->accept();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->accept();
        if (m_drop)
            m_drop(drop);
        return true;
    }
    default:
        return false;
    }
}

TLeftClickEventMonitor::TLeftClickEventMonitor(QObject* watched, TCallback callback)
    : QObject(watched)
    , m_callback(std::move(callback))
    , m_watched(watched)
{
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool TLeftClickEventMonitor::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_watched && m_callback
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        m_callback(m_watched.data());
    return false;
}

TItemViewShortcutOverrider::TItemViewShortcutOverrider(QAbstractItemView* view, int commands)
    : QObject(view)
    , m_commands(commands)
{
    view->installEventFilter(this);
}

bool TItemViewShortcutOverrider::eventFilter(QObject* watched, QEvent* event)
{
    const auto* view = qobject_cast<QAbstractItemView*>(watched);
    if (!view || !view->model() || view->model()->rowCount() < 1)
        return false;
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;

    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers();
    const bool plain = !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool ctrl = modifiers & Qt::ControlModifier;
    const auto has = [this](int flag) { return (m_commands & flag) != 0; };

    if (event->type() == QEvent::ShortcutOverride) {
        int letterFlag = 0;
        switch (key) {
        case Qt::Key_A: letterFlag = SelectAll; break;
        case Qt::Key_C: letterFlag = Copy; break;
        case Qt::Key_S: letterFlag = CtrlS; break;
        case Qt::Key_V: letterFlag = Paste; break;
        case Qt::Key_X: letterFlag = Cut; break;
        default: break;
        }
        if (key == Qt::Key_Return && plain)
            return has(Activate) ? Claim(event) : false;
        if (letterFlag && ctrl && has(letterFlag))
            return Claim(event);
        if (key == Qt::Key_F) {
            if (ctrl && has(Find))
                return Claim(event);
            // Consumed unclaimed: an application shortcut on F still fires.
            return true;
        }
        if (key == Qt::Key_Delete && plain && has(Delete))
            return Claim(event);
        switch (key) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (!(modifiers & (Qt::AltModifier | Qt::MetaModifier)))
                return Claim(event);
            return false;
        default:
            break;
        }
        if (key == Qt::Key_F2 && plain) {
            if (has(StartEditing) && (view->editTriggers() & QAbstractItemView::EditKeyPressed))
                return Claim(event);
            return false;
        }
        if (has(KeyboardSearch) && plain && !keyEvent->text().isEmpty())
            return Claim(event);
        return false;
    }

    int command = 0;
    if (ctrl) {
        switch (key) {
        case Qt::Key_C: command = Copy; break;
        case Qt::Key_F: command = Find; break;
        case Qt::Key_S: command = CtrlS; break;
        case Qt::Key_V: command = Paste; break;
        case Qt::Key_X: command = Cut; break;
        default: break;
        }
    } else if (key == Qt::Key_Return && plain && !TViewStateAccess::isEditing(view)) {
        command = Activate;
    } else if (key == Qt::Key_Delete && plain) {
        command = Delete;
    }
    if (!command || !has(command))
        return false;
    event->accept();
    PostItemViewCommand(command);
    return true;
}

TFocusMonitor* CreateFocusMonitor(QObject* watched, TFocusMonitor::TCallback callback)
{
    return watched ? new TFocusMonitor(watched, std::move(callback)) : nullptr;
}

TMimicResizer* CreateMimicResizer(QWidget* watched, QWidget* companion)
{
    return watched ? new TMimicResizer(watched, companion) : nullptr;
}

TWidgetDropSpotMonitor* CreateWidgetDropSpotMonitor(QWidget* watched, TWidgetDropSpotMonitor::TCanDrop canDrop,
                                                    TWidgetDropSpotMonitor::TDrop drop)
{
    return watched ? new TWidgetDropSpotMonitor(watched, std::move(canDrop), std::move(drop)) : nullptr;
}

TLeftClickEventMonitor* CreateLeftClickEventMonitor(QObject* watched, TLeftClickEventMonitor::TCallback callback)
{
    return watched ? new TLeftClickEventMonitor(watched, std::move(callback)) : nullptr;
}

TItemViewShortcutOverrider* CreateItemViewShortcutOverrider(QAbstractItemView* view, int commands)
{
    return view ? new TItemViewShortcutOverrider(view, commands) : nullptr;
}
