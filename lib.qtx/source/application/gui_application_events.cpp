// Event dispatch of the GUI application: the filter every event of the main
// thread passes before it reaches its receiver, with the bookkeeping of
// input events, and the operations beside it (modifier filter, mouse-release
// calls, shortcut contexts, synthetic keys, What's This links).

#include "lib.qtx/source/application/gui_application.h"

#include "foundation/events/event_type_id.h"
#include "foundation/system/elapsed_time.h"
#include "lib.qtx/source/application/drag_handlers.h"
#include "lib.qtx/source/application/framework_log_categories.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/input_state.h"

#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWhatsThis>

#include <atomic>

namespace {

constexpr int64_t kNewPressGapMs = 50;
constexpr int64_t kDropAfterDragMs = 150;
constexpr int kResizeNesting = 3;

bool IsInputType(int type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::KeyPress
        || type == QEvent::KeyRelease;
}

bool IsModifierOrLockKey(int key)
{
    switch (key) {
    case 0:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

// The one-way rule of overlapping shortcut contexts.
bool ContextIncludes(int x, int y)
{
    return x == 256 || y == 256 || (x >= 1024 && x <= 1279 && (y == 768 || y == 512)) || (x == 512 && y == 768)
        || ((x & 0xFF) == 0 && x == (y & ~0xFF));
}

// A key event goes to the native window of the widget's window, which hands
// it to that window's focus widget; without one, to the widget itself.
QObject* KeyTarget(QWidget* widget)
{
    if (QWindow* window = widget->window()->windowHandle())
        return window;
    return widget;
}

void SendKeyPair(QObject* target, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), false, 1);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), false, 1);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

TSyntheticShortcutEvent::TSyntheticShortcutEvent(int32_t value)
    : QEvent(QEvent::Type(TGuiApplication::syntheticShortcutEventType()))
    , value(value)
{
}

int TGuiApplication::syntheticShortcutEventType()
{
    static std::atomic<int> type{-1};
    return RegisterEventTypeOnce(type);
}

// Nesting of notify and of input events: the type of the outermost input
// event is the current one while it is dispatched and the last one after.
struct TGuiApplication::TInputScope
{
    TInputScope(TGuiApplication& application, int type)
        : application(application)
        , type(type)
    {
        ++application.m_notifyDepth;
        if (++application.m_inputDepth == 1 && IsInputType(type))
            application.m_currentInputType = type;
    }
    ~TInputScope()
    {
        if (--application.m_inputDepth == 0) {
            if (IsInputType(type))
                application.m_lastInputType = type;
            application.m_currentInputType = 0;
        }
        --application.m_notifyDepth;
    }
    TInputScope(const TInputScope&) = delete;
    TInputScope& operator=(const TInputScope&) = delete;

    TGuiApplication& application;
    const int type;
};

bool TGuiApplication::notify(QObject* receiver, QEvent* event)
{
    // The bookkeeping is main-thread state; the events of other threads
    // (timers, queued calls of workers) pass straight on.
    if (QThread::currentThread() != thread())
        return TApplication::notify(receiver, event);

    const int type = event->type();
    const TInputScope scope(*this, type);
    QWidget* widget = receiver && receiver->isWidgetType() ? static_cast<QWidget*>(receiver) : nullptr;
    bool result = false;
    if (filterBeforeDelivery(receiver, widget, event, result))
        return result;
    result = TApplication::notify(receiver, event);
    afterDelivery(receiver, widget, event);

    // After input that scheduled a repaint the timer ticks at once, so that
    // the repaint shows the state of this moment instead of the last tick's.
    switch (type) {
    case QEvent::Timer:
    case QEvent::Paint:
    case QEvent::Destroy:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        break;
    default:
        if (WidgetUpdateScheduled()) {
            ClearWidgetUpdateScheduled();
            if (type != QEvent::UpdateRequest && m_running && !isQuitting())
                m_masterTimer.tickNow();
        }
        break;
    }
    return result;
}

bool TGuiApplication::filterBeforeDelivery(QObject* receiver, QWidget* widget, QEvent* event, bool& result)
{
    const TGuiHooks& hooks = GuiHooks();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (isQuitting())
            return result = true;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!widget) {
            if (m_inputEventMonitor)
                m_inputEventMonitor->mouseButton(mouse);
            return false;
        }
        SetLastPressedObject(widget);
        const int64_t now = ElapsedMilliseconds();
        m_lastMouseButtonTime = now;
        m_lastMouseButton = mouse->button();
        onMouseButtonsChanged(mouse);
        if (now - LastPressTime() > kNewPressGapMs)
            SetPopupAtPress(QApplication::activePopupWidget() != nullptr);
        SetLastPress(now, RoundedGlobalPosition(mouse->globalPosition()));
        if ((mouse->button() == Qt::XButton1 || mouse->button() == Qt::XButton2) && handleXButton(widget, mouse))
            return result = true;
        onMouseButtonEvent(QEvent::MouseButtonPress);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (isQuitting())
            return result = true;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!widget) {
            if (m_inputEventMonitor)
                m_inputEventMonitor->mouseButton(mouse);
            return false;
        }
        SetLastPressedObject(nullptr);
        if (hooks.notifyMouseReleased)
            hooks.notifyMouseReleased(widget, mouse->globalPosition().toPoint());
        m_lastMouseButtonTime = ElapsedMilliseconds();
        m_lastMouseButton = mouse->button();
        onMouseButtonsChanged(mouse);
        onMouseButtonEvent(QEvent::MouseButtonRelease);
        return false;
    }
    case QEvent::MouseButtonDblClick:
        if (!widget) {
            if (m_inputEventMonitor)
                m_inputEventMonitor->mouseButton(static_cast<QMouseEvent*>(event));
            SetLastPressedObject(receiver);
        }
        if (m_swallowDoubleClicksUntil != 0) {
            if (ElapsedMilliseconds() <= m_swallowDoubleClicksUntil)
                return result = true;
            m_swallowDoubleClicksUntil = 0;
        }
        return false;
    case QEvent::MouseMove:
        if (isQuitting())
            return result = true;
        if (widget)
            onMouseButtonsChanged(static_cast<QMouseEvent*>(event));
        if (hooks.menuHoverHelp) {
            if (auto* menu = qobject_cast<QMenu*>(receiver))
                hooks.menuHoverHelp(menu, static_cast<QMouseEvent*>(event));
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        bool handled = false;
        handleKey(receiver, widget, static_cast<QKeyEvent*>(event), handled);
        return result = handled;
    }
    case QEvent::Paint:
        SetPainted(true);
        return false;
    case QEvent::Resize:
        // A widget resized from inside its own resizes more than three
        // levels deep would recurse without end.
        if (m_resizeStack.size() > kResizeNesting && m_resizeStack.count(receiver) > kResizeNesting)
            return result = true;
        m_resizeStack.append(receiver);
        return false;
    case QEvent::Show:
        if (widget) {
            if (hooks.notifyWidgetShown)
                hooks.notifyWidgetShown(widget);
            onWidgetShown(widget);
        }
        return false;
    case QEvent::Wheel:
        if (widget)
            filterModifiers(event);
        return false;
    case QEvent::ShortcutOverride: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && (key->modifiers() & Qt::ShiftModifier)) {
            event->accept();
            return result = true;
        }
        return false;
    }
    case QEvent::Drop:
        // A drop this soon after the drag began is a click that moved.
        if (DragStartTime() != 0 && ElapsedMilliseconds() - DragStartTime() < kDropAfterDragMs) {
            event->accept();
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(receiver, &leave);
            return result = true;
        }
        return false;
    case QEvent::LayoutRequest:
        if (receiver && receiver->property("_cm_StopLayoutPropagation").isValid()) {
            result = TApplication::notify(receiver, event);
            for (QObject* ancestor = receiver->parent(); ancestor; ancestor = ancestor->parent()) {
                QCoreApplication::removePostedEvents(ancestor, QEvent::LayoutRequest);
                if (ancestor->isWidgetType() && static_cast<QWidget*>(ancestor)->isWindow())
                    break;
            }
            return true;
        }
        return false;
    case QEvent::UpdateRequest:
        if (widget && !UpdateSuppressionMap().isEmpty() && UpdateSuppressionMap().contains(widget))
            return result = true;
        return false;
    case QEvent::StyleChange:
        if (qobject_cast<QDialogButtonBox*>(receiver))
            return result = true;
        return false;
    case QEvent::ToolTip:
        if ((hooks.whatsThisActive && hooks.whatsThisActive())
            || (hooks.handleToolTipEvent && hooks.handleToolTipEvent(widget, event) == 1)) {
            event->accept();
            return result = true;
        }
        return false;
    case QEvent::Shortcut: {
        m_inShortcutEvent = true;
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        const QString keys = shortcut->key().toString(QKeySequence::PortableText);
        if (!shortcut->isAmbiguous()) {
            qCInfo(LogShortcuts).noquote() << "Shortcut Confirmed:" << keys;
            return false;
        }
        if (hooks.triggerShortcutInWindow) {
            QWidget* active = QApplication::activeWindow();
            QWidget* main = m_mainWindow.data();
            if ((active && hooks.triggerShortcutInWindow(shortcut->key(), active))
                || (main && main != active && hooks.triggerShortcutInWindow(shortcut->key(), main))) {
                m_inShortcutEvent = false;
                event->accept();
                return result = true;
            }
        }
        qCInfo(LogShortcuts).noquote() << "Ambiguous shortcut:" << keys;
        return false;
    }
    case QEvent::WhatsThisClicked:
        if (m_helpAssistant && hooks.showHelp)
            hooks.showHelp(static_cast<QWhatsThisClickedEvent*>(event)->href());
        event->accept();
        return result = true;
    case QEvent::ZOrderChange:
        if (widget && widget->isWindow() && widget != m_mainWindow.data() && widget->inherits("TMainWindow"))
            MoveMainWindowToFront(widget);
        return false;
    default:
        return false;
    }
}

void TGuiApplication::afterDelivery(QObject*, QWidget* widget, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (!m_resizeStack.isEmpty())
            m_resizeStack.removeLast();
        break;
    case QEvent::Wheel:
        if (!widget)
            break;
        if (m_inputEventMonitor)
            m_inputEventMonitor->wheel(static_cast<QWheelEvent*>(event));
        if (!event->isAccepted() && wheelMessageRedirected) {
            if (QObject* target = wheelFallbackTarget())
                QCoreApplication::sendEvent(target, event);
        }
        break;
    case QEvent::Shortcut:
        m_inShortcutEvent = false;
        break;
    default:
        break;
    }
}

void TGuiApplication::handleKey(QObject*, QWidget* widget, QKeyEvent* event, bool& handled)
{
    const TGuiHooks& hooks = GuiHooks();
    const bool press = event->type() == QEvent::KeyPress;
    const int key = event->key();
    // Digits in the program's menus are mnemonics whether typed on the keypad or not.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        if (const QWidget* popup = QApplication::activePopupWidget(); popup && popup->inherits("TMenu"))
            event->setModifiers(event->modifiers() & ~Qt::KeypadModifier);
    }
    if (press && widget && hooks.postRemappedKeyEvent)
        hooks.postRemappedKeyEvent(widget);
    filterModifiers(event);
    if (m_inputEventMonitor && widget && !IsModifierOrLockKey(key))
        m_inputEventMonitor->key(key);

    switch (key) {
    case Qt::Key_Escape:
        m_escapePressed = press;
        if (press && hooks.cancelDockOperation && hooks.cancelDockOperation()) {
            event->accept();
            handled = true;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (press && widget && widget->property("ReturnKeyLeadsToExternFocus").toBool()) {
            QWidget* window = widget->window();
            if (window->metaObject()->indexOfMethod("_ActFocusOnWorkspace()") >= 0)
                QMetaObject::invokeMethod(window, "_ActFocusOnWorkspace", Qt::DirectConnection);
        }
        break;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt: {
        if (widget && m_inputEventMonitor)
            m_inputEventMonitor->modifierKey(event);
        if (key == Qt::Key_Control && press)
            gNextTabWinPresses = 0;
        // Views whose look depends on the modifiers get a mouse move now.
        const QPoint cursor = QCursor::pos();
        if (QWidget* under = QApplication::widgetAt(cursor);
            under && under->property("_cm_KeyModMouseMove").toBool()) {
            const QPointF local = under->mapFromGlobal(QPointF(cursor));
            QCoreApplication::postEvent(under, new QMouseEvent(QEvent::MouseMove, local, local, QPointF(cursor),
                                                               Qt::NoButton, QGuiApplication::mouseButtons(),
                                                               event->modifiers()));
        }
        callMainWindow("onModifierKey", key);
        break;
    }
    case Qt::Key_F1:
        if (press && widget && (keyboardModifiers() & Qt::ShiftModifier)) {
            if (!QWhatsThis::inWhatsThisMode())
                _EnterWhatsThis();
            event->accept();
            handled = true;
        }
        break;
    default:
        break;
    }
}

bool TGuiApplication::handleXButton(QWidget* widget, QMouseEvent* event)
{
    QWidget* target = nullptr;
    for (QWidget* candidate = widget; candidate; candidate = candidate->parentWidget()) {
        if (candidate->property("_cm_UseXMouseButton").isValid()) {
            target = candidate;
            break;
        }
        if (candidate->isWindow())
            break;
    }
    if (target && target != widget) {
        const QPointF local = target->mapFromGlobal(event->globalPosition());
        QMouseEvent copy(event->type(), local, local, event->globalPosition(), event->button(), event->buttons(),
                         event->modifiers());
        QCoreApplication::sendEvent(target, &copy);
        event->accept();
        return true;
    }
    QWidget* main = m_mainWindow.data();
    if (!target && main && main->isActiveWindow()) {
        event->accept();
        callMainWindow(event->button() == Qt::XButton1 ? "onXButton1" : "onXButton2");
        return true;
    }
    return false;
}

bool TGuiApplication::callMainWindow(const char* member, int argument) const
{
    QWidget* window = m_mainWindow.data();
    if (!window)
        return false;
    const QByteArray signature = QByteArray(member) + (argument < 0 ? "()" : "(int)");
    if (window->metaObject()->indexOfMethod(signature.constData()) < 0)
        return false;
    if (argument < 0)
        return QMetaObject::invokeMethod(window, member, Qt::DirectConnection);
    return QMetaObject::invokeMethod(window, member, Qt::DirectConnection, Q_ARG(int, argument));
}

void TGuiApplication::filterModifiers(QEvent* event)
{
    auto* input = static_cast<QInputEvent*>(event);
    SetLastKeyboardModifiers(input->modifiers());
    input->setModifiers(filterKeyboardModifiers(input->modifiers()));
}

Qt::KeyboardModifiers TGuiApplication::keyboardModifiers() const
{
    return filterKeyboardModifiers(LastKeyboardModifiers());
}

void TGuiApplication::onMouseButtonsChanged(QMouseEvent* event)
{
    filterModifiers(event);
    if (const auto& update = GuiHooks().updateMouseActionButtons)
        update(event->buttons());
    if (event->buttons() == Qt::NoButton && !MouseReleaseCalls().isEmpty())
        MouseReleaseCalls().run();
    // A drag over an editor ends with the buttons.
    if (event->buttons() == Qt::NoButton)
        ClearDragHandlers();
}

void TGuiApplication::callWhenMouseReleased(QObject* object, std::function<void()> call)
{
    MouseReleaseCalls().add(object, std::move(call));
}

bool TGuiApplication::hasMouseReleaseCalls() const
{
    return !MouseReleaseCalls().isEmpty();
}

bool TGuiApplication::shortcutContextsOverlap(int a, int b) const
{
    return a == b || ContextIncludes(a, b) || ContextIncludes(b, a);
}

void TGuiApplication::onSyntheticShortcutEvent(QEvent* event)
{
    QWidget* widget = QApplication::focusWidget();
    if (!widget)
        widget = m_mainWindow.data();
    if (!widget)
        return;
    const int32_t value = static_cast<TSyntheticShortcutEvent*>(event)->value;
    SendKeyPair(KeyTarget(widget), (value & 0xFFFFFF) | 0x1F000000, Qt::NoModifier);
}

void TGuiApplication::sendKeyPressRelease(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* widget = QApplication::focusWidget();
    if (!widget)
        widget = m_mainWindow.data();
    if (!widget)
        return;
    SendKeyPair(KeyTarget(widget), key, modifiers);
}

void TGuiApplication::_LinkActivated(QPointer<QWidget> associatedWidget, QString whatsThis)
{
    if (whatsThis != QLatin1String("_WhatsThis_")) {
        if (const auto& show = GuiHooks().showHelp; show && m_helpAssistant)
            show(whatsThis);
        return;
    }
    const QString text = associatedWidget ? associatedWidget->whatsThis() : whatsThis;
    if (text.isEmpty())
        return;
    if (const auto& show = GuiHooks().showWhatsThisText)
        show(QCursor::pos(), text, associatedWidget.data());
    else
        QWhatsThis::showText(QCursor::pos(), text, associatedWidget.data());
    if (m_whatsThisTimerId != 0)
        killTimer(m_whatsThisTimerId);
    m_whatsThisTimerId = startTimer(whatsThisDuration(text), Qt::CoarseTimer);
}
