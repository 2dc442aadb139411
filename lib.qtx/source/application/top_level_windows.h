#pragma once

// Tags of the program's floating top-level windows. A tagged window with
// the stays-on-top flag is hidden while the application is inactive (it
// would stay on top of other programs) and shown again when it becomes
// active; "top always" windows stay visible. The GUI application's
// activation handling runs the pass (TGuiApplication::updateAutoHiddenWindows).
// Main thread only.

class QWidget;

bool hasTopWindowTag(const QWidget* widget);
// Sets (true) or removes the tag.
void setTopWindowTag(QWidget* widget, bool on);
bool hasTopAlwaysWindowTag(const QWidget* widget);
// Either way, the window's auto-hidden level is removed.
void setTopAlwaysWindowTag(QWidget* widget, bool on);
// The number of inactivations not yet undone while the pass keeps the
// window hidden; 0 when it does not.
int autoHiddenLevel(const QWidget* widget);
