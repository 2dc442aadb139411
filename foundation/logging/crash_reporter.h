#pragma once

// The crash reporter: when the user switched crash reports on, the program
// keeps its main log file "Log/MainLog.txt" (cleared at start; every line
// that reaches the external log channel is appended) and installs handlers
// that write a crash report beside that file, with the backtrace and the end
// of the log. Everything goes through the reporter's entries
// (crash_reporter_hooks.h), in the order the reporter expects them.
//
// Start and stop run on the main thread; log lines come from any thread.

#include "foundation/logging/crash_reporter_hooks.h"

#include <QtCore/QString>

// Once per run, from the application's constructor. The log file's folder
// must exist. Without a usable log file the handlers are installed all the
// same and no log is kept. Stopped by itself at process exit.
void StartCrashReporter(const QString& applicationName, const QString& applicationVersion,
                        const QString& logFilePath);
// Closes the log and removes the handlers; nothing when never started.
void StopCrashReporter();

// Appends one line: at most kCrashLogLineMax bytes of the text, then CR LF.
// Nothing when no log is open or the text is null.
void CrashReporterLogLine(const char* utf8Text);
// Writes what waits for the file; nothing when no log is open.
void FlushCrashReporterLog();
// The open log's path, or a null string when no log is open.
QString CrashReporterLogFileName();

// The path of the report a crash would write now; empty when not started.
QString CrashReportFilePath();

// Named in every report, for the user who sends it in.
inline constexpr const char* kCrashSupportEMail = "support@halvorn.net";
inline constexpr const char* kCrashSupportUrl = "https://www.halvorn.net/support";
