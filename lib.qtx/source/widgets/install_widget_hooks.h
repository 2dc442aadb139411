#pragma once

// Enters the widget layer into the GUI application's hooks: the idle sweep
// of mouse actions on mouse events and the timer, whether mouse actions
// run, bringing windows to the front and closing popups. The start-up calls
// it once, before the application object exists. Main thread only.
void InstallWidgetHooks();
