#pragma once

// What stands in for the debugger facilities of the message handler.

// Writes one NUL-terminated piece of debugger output to standard error.
void OutputDebugText(const char16_t* text);
// Whether a tracer (a debugger) is attached: the "TracerPid" of /proc/self/status is not 0.
bool IsDebuggerAttached();
