#pragma once

// Placing windows on the screens: keeping a window clear of the screen
// edges, moving a widget to a point inside the available area, and the
// global rectangle of a widget's window. Main thread only.

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

class QWidget;

// Moves point (the window's top-left in global coordinates) so that the
// window lies on one screen: unchanged when the screen under the point holds
// the whole window; otherwise on the screen that holds most of it (or the
// one nearest its centre), centred there with favourCentre, else moved just
// enough to fit. Logs under "Log.WindowPos". Returns whether it moved.
bool AvoidScreenFrontier(const QWidget* window, QPoint& point, bool favourCentre);

// Moves the widget to point + offset, kept inside the available area of the
// screen at the point; a hidden widget is taken to have the given size.
void PlaceWidgetAt(QWidget* widget, const QPoint& point, const QPoint& offset, const QSize& size);

// From the widget up to the first window or dock widget (or the top): a
// window's frame geometry, else that widget's rectangle in global
// coordinates. The null rectangle (0, 0, -1, -1 as left, top, right,
// bottom) without a widget.
QRect ParentWindowRect(const QWidget* widget);

// The available geometry of the screen the widget is on (the primary screen
// without one); an empty rectangle without screens.
QRect ScreenAvailableGeometry(const QWidget* widget);
