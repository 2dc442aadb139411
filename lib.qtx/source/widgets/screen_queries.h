#pragma once

// Screen queries that dialogs, menus, tool tips and pop-ups share, by screen
// index as well as by point and widget, and the text report of the screen
// set-up for the log and the error report. Screens are numbered in the order
// the GUI application lists them. A missing screen gives index 0 (or -1 where
// the screen itself is asked for) and the null rectangle. Main thread only.

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QStringList>

class QScreen;
class QWidget;
class TApplication;

QScreen* GetPrimaryScreen();
// Null when no screen holds the point.
QScreen* GetScreenAt(const QPoint& globalPoint);
// At least 1, also without screens.
int GetScreenCount();
// A negative index counts as 0; null past the last screen.
QScreen* GetScreen(int index);
QRect GetScreenGeometry(int index);
// Without task bars.
QRect GetScreenAvailableGeometry(int index);
// -1 for null or a screen that is not listed.
int GetScreenIndex(const QScreen* screen);
// 0 when no screen holds the point.
int GetScreenIndexAt(const QPoint& globalPoint);
// The screen under the centre of the widget; 0 for null or off every screen.
int GetWidgetScreenIndex(const QWidget* widget);
QRect GetWidgetAvailableGeometry(const QWidget* widget);
// The union of every screen's geometry.
QRect GetVirtualDesktopGeometry();
// The primary screen has more than one virtual sibling.
bool HasVirtualDesktop();
int GetTotalScreenWidth();
int GetFirstScreenWidth();
int GetFirstScreenHeight();
QPoint GetFirstScreenCenter();
// Three quarters of the widget's screen (screen 0 without one) in each
// direction, centred.
QRect GetDefaultWindowRect(const QWidget* widget);

// Six header lines, an empty line after the primary screen index, then ten
// lines per screen, written through a debug stream.
QStringList GetScreenInfoReport(const TApplication* application);
// Writes the report as information messages of "Log.SystemInfo", only when
// that category has them enabled.
void LogScreenInfo(const TApplication* application);
