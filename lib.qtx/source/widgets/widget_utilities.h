#pragma once

// Widget utilities of every dialog, tool window and view: keeping a window
// on the screens before it is placed, sharing What's This texts between
// labels and the controls they name, holding back the repaints of the main
// window while a window layout is rebuilt, counted update disabling, and
// lifting the layout-propagation stops for a change that must re-layout a
// whole window. The only state of their own is the application's table of
// held-back windows; everything else lives in the widgets, as dynamic
// properties. Main thread only.

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>

class QMetaObject;
class QObject;
class QWidget;

// Screens as the windows see them: at least one is counted; an index
// outside them has no geometry.
int ScreenCount();
// The screen whose geometry holds the point, 0 when none does.
int ScreenIndexAt(const QPoint& globalPoint);
// The available geometry of the screen, or the null rectangle (left 0, top
// 0, right -1, bottom -1) when there is no such screen or its area is empty.
QRect ScreenAvailableRect(int screen);
// The available geometry of the screen the widget is on (the primary one
// for null or a widget without screen).
QRect WidgetScreenAvailableGeometry(const QWidget* widget);
// Keeps the size; moves the rectangle right until it starts inside the
// bound, then left until it ends inside it; the same vertically. A
// rectangle larger than the bound ends flush with its right (bottom) edge.
QRect FitRectInside(QRect rect, const QRect& bound);

// Checks the window's frame placed at position against the screens and
// moves position so that the window lies on one; true when it moved it.
// With favourCentre the position is never changed. The caller moves the
// window. Logs under "Log.WindowPos" (info).
bool AvoidScreenFrontier(QWidget* window, QPoint& position, bool favourCentre);

// The rectangle with its top-left mapped to global coordinates.
QRect MapRectToGlobal(const QWidget* widget, const QRect& rect);
// The widget's own rectangle in global coordinates; null for no widget.
QRect GlobalWidgetRect(const QWidget* widget);
// The first of the widget and its ancestors that is a window, a dock
// widget or has no parent; null for null.
QWidget* FrameHostWidget(QWidget* widget);
// The frame geometry of the frame host when it is a window, else its frame
// rectangle in global coordinates; null without host.
QRect GlobalFrameGeometry(QWidget* widget);
// The direct children of that class, in child order.
QList<QObject*> DirectChildren(const QObject* object, const QMetaObject& type);
QList<QWidget*> DirectChildren(const QWidget* widget, const QMetaObject& type);

// For every label below root with a buddy: with clear, both lose their
// What's This text; otherwise the one without a text takes the other's.
void ShareWhatsThisWithBuddies(QWidget* root, bool clear);
// Widgets below root without What's This text take their tool tip as one.
void CopyToolTipsToWhatsThis(QObject* root);

// Holds back the repaints of the main window's top-level window while it
// lives; nested scopes count, and the end of the outermost one lets the
// window repaint once. A scope made while the application is quitting
// does nothing.
class TScopedAntiFlicker
{
public:
    TScopedAntiFlicker();
    ~TScopedAntiFlicker();
    TScopedAntiFlicker(const TScopedAntiFlicker&) = delete;
    TScopedAntiFlicker& operator=(const TScopedAntiFlicker&) = delete;

    QWidget* target() const { return m_target.data(); }
    bool isInactive() const { return m_inactive; }

private:
    QPointer<QWidget> m_target;
    // The table's key, also when the window is gone by the end.
    const QWidget* m_key = nullptr;
    bool m_inactive = false;
};

// Counted: the widget's updates stay off from the first disabling to the
// matching last enabling (the counter lives in "_cm_UpdateEnablingCounter"
// and is not clamped; callers pair their calls). Not counted: the state is
// set directly.
void SetUpdatesEnabledCounted(QWidget* widget, bool enable, bool counted);

// Clears "_cm_StopLayoutPropagation" on root and below and answers the
// widgets that had it; Restore sets it again 1 ms later on those still alive.
QList<QPointer<QWidget>> SuspendLayoutPropagationStops(QWidget* root);
void RestoreLayoutPropagationStops(const QList<QPointer<QWidget>>& widgets);
void PostLayoutRequest(QObject* object);
// Sent at once; then the widget repaints.
void SendLayoutRequest(QWidget* widget);
