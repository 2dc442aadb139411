#pragma once

// The process-wide input bookkeeping that the GUI application keeps while it
// dispatches events, and the small registries other layers read and fill:
// the last mouse press, the last keyboard modifiers, the drag start, the
// widgets whose updates are suppressed, the calls waiting for the mouse
// buttons to be released and the z-order of the main windows. Main thread.

#include <QtCore/QList>
#include <QtCore/qnamespace.h>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QPointF>

#include <cstdint>
#include <functional>

class QObject;
class QWidget;

// A press to a widget stores it, a double-click to a receiver that is not a
// widget stores that receiver, a release to a widget clears it.
QObject* LastPressedObject();
void SetLastPressedObject(QObject* object);

// The global position of the last press, each coordinate to the nearest
// whole pixel with halves away from zero.
QPoint RoundedGlobalPosition(const QPointF& position);
int64_t LastPressTime();
QPoint LastPressPosition();
void SetLastPress(int64_t time, const QPoint& position);
// The last press position when it happened at most 500 ms before now, else
// (-1, -1).
QPoint RecentPressPosition(int64_t now);
// Whether a popup was open at the last press that came more than 50 ms
// after the previous one.
bool PopupAtPress();
void SetPopupAtPress(bool open);

// The modifiers of the last key event and of the last mouse or wheel event
// to a widget, before the application filtered them.
Qt::KeyboardModifiers LastKeyboardModifiers();
void SetLastKeyboardModifiers(Qt::KeyboardModifiers modifiers);

// Set by every paint event; the tab bars' wheel handling clears it.
bool WasPainted();
void SetPainted(bool painted);

// The presses counted by the "next tab window" command; a Control press
// starts the count again.
extern int gNextTabWinPresses;

// Milliseconds on the process clock; set by the docking layer just before a
// drag runs. A drop less than 150 ms later is taken for a click.
int64_t DragStartTime();
void SetDragStartTime(int64_t time);

// The widget layer calls this whenever one of the program's widgets
// schedules a repaint; outside the master timer's own tick the next input
// event then makes the timer tick at once, so the repaint shows the state of
// this moment.
void NoteWidgetUpdateScheduled();
bool WidgetUpdateScheduled();
void ClearWidgetUpdateScheduled();
// Installed by the GUI application: whether the master timer is ticking.
void SetMasterTimerTickingQuery(bool (*query)());

// Widgets whose repaints are held back, each with a count, sorted by
// address. A look-up scans up to 8 entries and searches by halves beyond.
class TUpdateSuppressionMap
{
public:
    // The count of the widget, inserted at 0 when missing.
    int32_t& getOrInsert(const QWidget* widget);
    void remove(const QWidget* widget);
    bool contains(const QWidget* widget) const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }

private:
    struct TEntry
    {
        const QWidget* widget;
        int32_t count;
    };
    qsizetype lowerBound(const QWidget* widget) const;

    QList<TEntry> m_entries;
};
TUpdateSuppressionMap& UpdateSuppressionMap();

// Calls made once every mouse button is up, for objects still alive.
class TMouseReleaseCalls
{
public:
    // Nothing for a null object or one that already waits.
    void add(QObject* object, std::function<void()> call);
    bool isEmpty() const { return m_calls.isEmpty(); }
    // Runs the calls whose object lives, in order, then drops them all.
    void run();

private:
    struct TCall
    {
        QPointer<QObject> object;
        std::function<void()> call;
    };
    QList<TCall> m_calls;
};
TMouseReleaseCalls& MouseReleaseCalls();

// The top-level main windows, most recently raised first.
QList<QPointer<QWidget>>& MainWindowZOrder();
void MoveMainWindowToFront(QWidget* window);

// The command code of the global play key's modifiers: Shift 5, Control 1,
// Alt 16, Meta 3, Meta with Shift 7, any other combination 0.
int ModifierCommandCode(Qt::KeyboardModifiers modifiers);
