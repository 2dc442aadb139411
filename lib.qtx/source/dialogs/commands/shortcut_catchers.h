#pragma once

// The line edits in which the user presses a key (TKeyCatcher) or plays a
// MIDI event (TMidiCatcher) to define a shortcut. Main thread only, except
// the key-catcher-focus flag, which the MIDI input reads on its own thread.

#include "lib.qtx/source/actions/shortcuts/midi_event.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QLineEdit>

#include <array>
#include <cstdint>

// 1 while a key catcher has the focus: the MIDI input then drops every
// message, so that no MIDI command fires while the user types a key.
bool KeyCatcherHasFocus();

// Second base of both catchers: a background of its own while focused.
class TControlWithSpecialBackgroundOnFocus
{
public:
    explicit TControlWithSpecialBackgroundOnFocus(QWidget* widget);
    // A valid colour saves the base colour the first time and sets it; an
    // invalid one restores the saved colour.
    void setSpecialBackground(const QColor& colour);
    void setPrompt(const QString& text) { prompt = text; }
    // The placeholder becomes the prompt.
    void showPrompt();

    QColor savedColour;
    QString prompt;

private:
    QWidget* m_widget;
};

class TKeyCatcher : public QLineEdit, public TControlWithSpecialBackgroundOnFocus
{
    Q_OBJECT

public:
    explicit TKeyCatcher(QWidget* parent = nullptr);

    // The stroke shown, 0 when empty; shows its name.
    void setCode(int32_t newCode);
    int32_t keyCode() const { return code; }
    void clearCode();

    QPointer<QWidget> nextCatcher;
    QPointer<QWidget> nextLabel;
    int32_t code = 0;

protected:
    bool event(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class TMidiCatcher : public QLineEdit, public TControlWithSpecialBackgroundOnFocus
{
    Q_OBJECT

public:
    explicit TMidiCatcher(QWidget* parent = nullptr);
    ~TMidiCatcher() override;

    void setMidiSource(AMidiInputHandler* newSource);
    AMidiInputHandler* midiSource() const { return source.data(); }
    // The newest code of the ring, 0 when empty.
    int32_t latestEvent() const;
    // Puts a code into the ring, as a received event does.
    void pushEvent(int32_t code);
    void clearEvents();

    QPointer<QWidget> nextCatcher;
    QPointer<QWidget> nextLabel;
    // 2 collects bursts.
    int32_t mode = 1;
    bool learning = true;
    // The last six event codes, the newest last.
    std::array<int32_t, 6> received{};
    QPointer<AMidiInputHandler> source;
    QBasicTimer timer;
    int64_t lastEventTime = 0;

signals:
    void signalMessagesReceived();

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The next field of a chain gets its prompt and is enabled and focused; the
// next label is enabled.
void ActivateNextCatcher(QWidget* nextCatcher, QWidget* nextLabel);
