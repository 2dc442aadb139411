#pragma once

// The keyboard modifiers held right now, as the application last saw them.
// Main thread only.

bool IsShiftPressed();
bool IsAltPressed();
