#pragma once

// What the program's application object does with an event before the GUI
// application dispatches it: a few keys become global transport commands
// wherever the focus is, a transient pop-up closes when the mouse leaves
// it, the focused tool window is followed, remote control learns the
// keyboard modifiers, and the desktop's requests for the program's URI
// scheme join the pending command line. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class QEvent;
class QKeyEvent;
class QWidget;

// Whether a widget takes typed text (line and text edits that are not read
// only, spin boxes, editable combo boxes).
bool WidgetTakesTextInput(const QWidget* widget);

class TKorvaneEventFilter
{
public:
    // What the filter asks of the application.
    struct THost
    {
        std::function<QWidget*()> mainWorkspace;
        std::function<bool()> isRunning;
        // Adds one argument to the command line waiting to be processed.
        std::function<void(const QString& argument)> appendPendingArgument;
        // Queues the processing of the pending command line.
        std::function<void()> processPendingCommandLineSoon;
        std::function<void()> trackFocusedToolWindow;
        std::function<int()> enterKeyBlock; // not 0: Enter is not for the transport
    };

    explicit TKorvaneEventFilter(THost host);

    // Before the GUI application's notify: true when the event was consumed
    // here (notify then returns true without passing it on).
    bool beforeDelivery(QObject* receiver, QEvent* event);
    // After the GUI application's notify.
    void afterDelivery(QEvent* event);

    // The pop-up that closes when the mouse leaves it (or on a key or a
    // focus change), unless locked.
    void setTransientPopup(QWidget* popup);
    QWidget* transientPopup() const { return m_popup.data(); }
    void setPopupLocked(bool locked) { m_popupLocked = locked; }
    void dropTransientPopup();

    // The key code of the last key press not yet released; 0 when none.
    static int lastPressedKey();

private:
    bool filterKey(QWidget* receiver, QKeyEvent* event);
    bool filterShortcutOverride(QKeyEvent* event);
    void filterMouse(QEvent* event);
    bool spaceIsForTransport(const QWidget* focus) const;

    THost m_host;
    QPointer<QWidget> m_popup;
    bool m_popupLocked = false;
    bool m_pressedInside = false;
    bool m_entered = false;
};
