#pragma once

// Stay-on-top windows must not cover a modal window: while one shows, the
// stay-on-top top-level windows that overlap it are hidden, and shown again
// when the last modal window that hid them goes. Main thread only.

class QWidget;

// Normal mode: hides the visible stay-on-top top-level windows that overlap
// the window (counting in the property "_cm_AutoHiddenLevel"). Restore mode:
// counts down, and shows again those whose count returns to 0.
void RaiseActiveModalWindow(bool restore, QWidget* window);
