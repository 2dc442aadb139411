#pragma once

// How the processes report a failed run: the error goes to the
// application's error record, and a cancel (an error with no message) stays
// silent. Main thread.

class TException;

// warnThroughSignal: warn through the application's signal instead of a
// message box when no error log is open.
void LogProcessError(const TException& error, bool warnThroughSignal = false);
