#pragma once

// Our own handlers for the signals of a crash (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT, SIGSYS). The first crashing thread writes a report file:
// the header given at installation, the signal, the process and thread ids,
// the backtrace of that thread and the last part of each log file; then the
// handler that was there before ours gets the signal again (by default the
// process ends with it, and a core file when the system keeps them). Other
// threads that crash meanwhile wait for that end.
//
// The handler itself uses only async-signal-safe calls; everything it needs
// is prepared at installation, on the main thread.

inline constexpr int kMaxCrashReportLogs = 4;

// Texts are UTF-8. The report file is created when a crash happens; the end
// of each log file (at most kMaxCrashReportLogs; an empty path is skipped)
// follows the backtrace. Installing again replaces the texts and keeps the
// handlers.
void InstallCrashSignalHandlers(const char* reportPath, const char* header, const char* const* logPaths,
                                int logCount);
// Puts the handlers back that were there before; nothing when not installed.
void UninstallCrashSignalHandlers();
bool CrashSignalHandlersInstalled();
