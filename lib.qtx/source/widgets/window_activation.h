#pragma once

// Bringing windows forward and keeping them reachable: raising and
// activating (never past an open modal window), a delayed activation, a
// tool window that hides and shows with the main window, restoring the
// active window after a system dialog, closing popups, cascading and random
// placement of new windows, and pulling a window back onto its screen.
// Main thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QSize>

class QWidget;

// Shows, un-minimises and raises the widget's window; with activate also
// activates it, unless a different modal window is active (the window then
// stays behind it).
void BringWindowToFront(QWidget* widget, bool activate);

// Brings its target to the front (activating it) one second after arm,
// when the target is still visible then. Embedded in the window it serves.
class TWindowActivator : public QObject
{
public:
    explicit TWindowActivator(QWidget* target);
    ~TWindowActivator() override;

    // Starts the second again.
    void arm();
    bool isArmed() const { return m_timerId != 0; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void stop();

    QPointer<QWidget> m_target;
    int m_timerId = 0;
    int m_mode = 0; // 1: activate as well
};

// Every 100 ms: hides its tool window while another application (or a
// window other than the main window) is active, and shows it again, without
// taking the focus, when the main window is active again. Embedded in the
// tool window it drives, so it never outlives it.
class TAutoHideChildToolWindow : public QObject
{
public:
    explicit TAutoHideChildToolWindow(QWidget* child);
    ~TAutoHideChildToolWindow() override;

    // One tick now.
    void check();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QWidget* m_child;
    int m_timerId = 0;
};

// Remembers the active window and focus widget (when asked) and gives them
// back at its end.
class TScopedActiveWindowRestore
{
public:
    explicit TScopedActiveWindowRestore(bool remember);
    ~TScopedActiveWindowRestore();
    TScopedActiveWindowRestore(const TScopedActiveWindowRestore&) = delete;
    TScopedActiveWindowRestore& operator=(const TScopedActiveWindowRestore&) = delete;

private:
    QPointer<QWidget> m_activeWindow;
    QPointer<QWidget> m_focusWidget;
};

// Calls the application's enter/leave hook with true at its start and with
// false at its end, unless the hook refused (answered false) at the start.
class TScopedApplicationHook
{
public:
    explicit TScopedApplicationHook(bool ask);
    ~TScopedApplicationHook();
    TScopedApplicationHook(const TScopedApplicationHook&) = delete;
    TScopedApplicationHook& operator=(const TScopedApplicationHook&) = delete;

    bool wasRefused() const { return m_refused; }

private:
    bool m_refused = false;
    bool m_asked = false;
};

// Closes active popups other than the widget; whether one was closed.
bool ClosePopupsExcept(QWidget* except);

// A window shown where another window of its kind (one of openWindows, the
// list its kind keeps) already stands is moved by a random offset; the
// active window of that kind is the reference when there is one.
void CascadeOverlappingWindow(QWidget* window, const QList<QWidget*>& openWindows);
// point moved by 20 to 80 pixels on each axis, either way, inside the
// reference window's screen; the point itself when no try lands there.
QPoint RandomCascadeOffset(const QWidget* reference, const QPoint& point);
// 120, 140, ... or 280 on each axis; the same sequence in every run.
QPoint RandomPluginWindowOrigin();

// Pulls a window of which less than a third is on its screen fully back,
// and one whose top is above the screen down to the screen's top.
void KeepWindowTitleReachable(QWidget* widget);
// Moves the widget to point + offset, kept inside the screen at point; a
// hidden widget is taken to have fallbackSize.
void MoveWidgetNearPoint(QWidget* widget, const QPoint& point, const QPoint& offset, const QSize& fallbackSize);
