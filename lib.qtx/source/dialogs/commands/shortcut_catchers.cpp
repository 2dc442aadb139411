#include "lib.qtx/source/dialogs/commands/shortcut_catchers.h"

#include "lib.qtx/source/application/framework_log_categories.h"
#include "lib.qtx/source/actions/shortcuts/key_names.h"
#include "lib.qtx/source/actions/shortcuts/midi_event.h"
#include "lib.qtx/source/dialogs/commands/shortcuts_dialog_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtGui/QKeyEvent>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> gKeyCatcherFocus{0};

constexpr int kBurstTickMs = 50;
constexpr int kBurstEndMs = 150;

} // namespace

bool KeyCatcherHasFocus()
{
    return gKeyCatcherFocus.load(std::memory_order_relaxed) != 0;
}

TControlWithSpecialBackgroundOnFocus::TControlWithSpecialBackgroundOnFocus(QWidget* widget)
    : m_widget(widget)
{
}

void TControlWithSpecialBackgroundOnFocus::setSpecialBackground(const QColor& colour)
{
    QPalette palette = m_widget->palette();
    if (colour.isValid()) {
        if (!savedColour.isValid())
            savedColour = palette.color(QPalette::Active, QPalette::Base);
        palette.setColor(QPalette::Base, colour);
    } else if (savedColour.isValid()) {
        palette.setColor(QPalette::Base, savedColour);
    } else {
        return;
    }
    m_widget->setPalette(palette);
}

void TControlWithSpecialBackgroundOnFocus::showPrompt()
{
    if (auto* edit = qobject_cast<QLineEdit*>(m_widget))
        edit->setPlaceholderText(prompt);
}

void ActivateNextCatcher(QWidget* nextCatcher, QWidget* nextLabel)
{
    if (nextCatcher) {
        if (auto* catcher = dynamic_cast<TControlWithSpecialBackgroundOnFocus*>(nextCatcher))
            catcher->showPrompt();
        nextCatcher->setEnabled(true);
        nextCatcher->setFocus(Qt::OtherFocusReason);
    }
    if (nextLabel)
        nextLabel->setEnabled(true);
}

// ---- TKeyCatcher

TKeyCatcher::TKeyCatcher(QWidget* parent)
    : QLineEdit(parent)
    , TControlWithSpecialBackgroundOnFocus(this)
{
    setPrompt(QCoreApplication::translate("UI", "Click here to catch a keyboard event"));
    showPrompt();
}

void TKeyCatcher::setCode(int32_t newCode)
{
    code = newCode;
    setText(newCode ? GetKeyEventName(newCode, false, nullptr) : QString());
}

void TKeyCatcher::clearCode()
{
    code = 0;
    clear();
}

bool TKeyCatcher::event(QEvent* event)
{
    // Every key press is consumed: nothing is typed into the field, and no
    // shortcut of the application fires while catching.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QLineEdit::event(event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    QString name;
    const int32_t normalised = NormaliseCaughtKey(keyEvent, &name);
    if (!name.isEmpty()) {
        code = normalised;
        setText(name);
        ActivateNextCatcher(nextCatcher, nextLabel);
    }
    event->accept();
    return true;
}

void TKeyCatcher::inputMethodEvent(QInputMethodEvent* event)
{
    QWidget::inputMethodEvent(event);
}

QVariant TKeyCatcher::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return QWidget::inputMethodQuery(query);
}

void TKeyCatcher::focusInEvent(QFocusEvent* event)
{
    gKeyCatcherFocus.store(1, std::memory_order_relaxed);
    setSpecialBackground(CatcherFocusBackground());
    QLineEdit::focusInEvent(event);
}

void TKeyCatcher::focusOutEvent(QFocusEvent* event)
{
    gKeyCatcherFocus.store(0, std::memory_order_relaxed);
    setSpecialBackground(QColor());
    showPrompt();
    QLineEdit::focusOutEvent(event);
}

// ---- TMidiCatcher

TMidiCatcher::TMidiCatcher(QWidget* parent)
    : QLineEdit(parent)
    , TControlWithSpecialBackgroundOnFocus(this)
{
    setPrompt(QCoreApplication::translate("TMidiCatcher", "Click here to activate \"MIDI Learn\""));
    showPrompt();
}

TMidiCatcher::~TMidiCatcher()
{
    timer.stop();
    if (source)
        source->detachCatcher(this);
}

void TMidiCatcher::setMidiSource(AMidiInputHandler* newSource)
{
    if (newSource == source.data())
        return;
    if (source)
        source->detachCatcher(this);
    source = newSource;
}

int32_t TMidiCatcher::latestEvent() const
{
    return received.back();
}

void TMidiCatcher::pushEvent(int32_t code)
{
    // The ring keeps the newest code last.
    std::rotate(received.begin(), received.begin() + 1, received.end());
    received.back() = code;
}

void TMidiCatcher::clearEvents()
{
    received.fill(0);
    clear();
}

bool TMidiCatcher::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        event->accept();
        return true;
    }
    if (event->type() == TGuiApplication::syntheticShortcutEventType()) {
        auto* midi = dynamic_cast<EvMidi*>(event);
        event->accept();
        if (!midi || !source || !source->acceptsMidiEvent(*midi))
            return true;
        pushEvent(midi->code());
        lastEventTime = QDateTime::currentMSecsSinceEpoch();
        if (mode != 2) {
            const QString name = source->eventName(midi->code());
            setText(name);
            qCInfo(LogShortcuts, "MidiCatcher 0x%x %s", unsigned(midi->code()), qPrintable(name));
            ActivateNextCatcher(nextCatcher, nextLabel);
        } else if (!timer.isActive()) {
            timer.start(kBurstTickMs, this);
        }
        return true;
    }
    return QLineEdit::event(event);
}

void TMidiCatcher::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer.timerId()) {
        QLineEdit::timerEvent(event);
        return;
    }
    if (QDateTime::currentMSecsSinceEpoch() - lastEventTime <= kBurstEndMs)
        return;
    timer.stop();
    if (isEnabled())
        emit signalMessagesReceived();
}

void TMidiCatcher::focusInEvent(QFocusEvent* event)
{
    gKeyCatcherFocus.store(0, std::memory_order_relaxed);
    if (learning && source)
        source->attachCatcher(this, mode);
    if (source)
        setSpecialBackground(CatcherFocusBackground());
    QLineEdit::focusInEvent(event);
}

void TMidiCatcher::focusOutEvent(QFocusEvent* event)
{
    if (learning && source) {
        source->detachCatcher(this);
        setSpecialBackground(QColor());
        showPrompt();
    }
    QLineEdit::focusOutEvent(event);
}
