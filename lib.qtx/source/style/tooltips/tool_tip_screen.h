#pragma once

// The screen a tool tip opens on, shared by the rich tool tip and the
// tool-tip window so that both choose alike. Main thread only.

#include <QtCore/QPoint>
#include <QtCore/QRect>

class QWidget;

// Index in QGuiApplication::screens(): on a virtual desktop of several
// screens the one at the point, otherwise the one under the widget's
// centre; 0 without a widget or when no screen is found, -1 without screens.
int ToolTipScreenIndex(const QPoint& globalPos, const QWidget* widget);
// The full geometry of that screen (not the available one); empty without
// screens.
QRect ToolTipScreenGeometry(const QPoint& globalPos, const QWidget* widget);
